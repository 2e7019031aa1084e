/*
 * Builds three group boxes for setting and showing score bands and carries their button clicks
 * through to the database. An add or delete is stored at once, and the Status that comes back
 * decides what follows: a refusal opens a dialog, a success leads to a fresh read of the list. A
 * read goes from query to RecordSet to model, after which showIn sizes the columns and picks a
 * row, the one the delete buttons act on. The confirm buttons build tables from the stored
 * settings and emit generated on success. The session's database must be open before a list is
 * shown or a button is used.
 */
#include "stats/gui/BandFrames.h"

#include "stats/BandLists.h"
#include "stats/BandSettings.h"
#include "store/Session.h"
#include "ui/DataGrid.h"
#include "ui/DialogService.h"
#include "ui/DigitBox.h"
#include "ui/GridColumnsView.h"
#include "ui/RecordSetModel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tessarin {

namespace {

// Also the value addPoint compares a refusal title with, so a change of this text can change the
// path taken there.
const QString Sorry = QStringLiteral("对不起！");

QPushButton *makeButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog Qt makes buttons autoDefault, and Enter in an entry box could then press one.
    b->setAutoDefault(false);
    return b;
}

// Returns the grid and hands back its model through the last parameter. The model is made first
// because createDataGrid needs it.
QTableView *makeGrid(QWidget *parent, const char *name, RecordSetModel **model)
{
    *model = new RecordSetModel(parent);
    QTableView *view = createDataGrid(parent, *model);
    view->setObjectName(QLatin1String(name));
    view->verticalHeader()->hide();
    return view;
}

QLineEdit *makeEntryBox(QWidget *parent, const char *name, const QString &colour)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    // The selector keeps the colour on the line edit itself; a bare property would also reach its
    // tooltip.
    box->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; }").arg(colour));
    return box;
}

// 分段号 of the grid's current row (the first row when none is chosen), or -1
// for an empty list.
int currentNumber(const QTableView *view, const RecordSetModel *model)
{
    const RecordSet &rows = model->recordSet();
    // Must come before the row is chosen: without a current index row 0 is used, and an empty list
    // has no such row.
    if (rows.isEmpty())
        return -1;
    const QModelIndex current = view->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    return rows.value(row, QStringLiteral("分段号")).toInt();
}

} // namespace

// The frames become children of the window but are put in no layout here; the owner fetches them
// through the accessors and places them. No list is read yet, so the grids stay empty until the
// show methods run.
BandFrames::BandFrames(const AppContext &ctx, QWidget *window)
    : QObject(window)
    , m_ctx(ctx)
    , m_window(window)
{
    m_coefficientFrame = new QGroupBox(QStringLiteral("单科分段系数设置："), window);
    m_coefficientFrame->setObjectName(QStringLiteral("Frame3"));
    m_coefficientGrid = makeGrid(m_coefficientFrame, "DataGrid1", &m_coefficients);
    auto *coefficientLabel = new QLabel(QStringLiteral("分段系数"), m_coefficientFrame);
    coefficientLabel->setObjectName(QStringLiteral("Label2"));
    m_coefficientBox = makeEntryBox(m_coefficientFrame, "Text2", QStringLiteral("#ffffe0"));
    // Three characters are just enough for the full mark, 100.
    m_coefficientBox->setMaxLength(3);
    m_coefficientBox->setToolTip(
        QStringLiteral("满分的百分比，如100、90、80、70 等。不要百分号！要按从大到小的顺序输入！！"));
    m_addCoefficient = makeButton(m_coefficientFrame, "Command2", QStringLiteral("添　加"));
    m_addCoefficient->setToolTip(QStringLiteral("所有分段系数添加完成后要按确定按钮！"));
    m_deleteCoefficient = makeButton(m_coefficientFrame, "Command3", QStringLiteral("删　除"));
    m_confirmCoefficients = makeButton(m_coefficientFrame, "Command1", QStringLiteral("确　定"));
    makeDigitBox(m_coefficientBox, m_addCoefficient);
    auto *coefficientLayout = new QGridLayout(m_coefficientFrame);
    coefficientLayout->addWidget(m_coefficientGrid, 0, 0, 1, 2);
    coefficientLayout->addWidget(coefficientLabel, 1, 0);
    coefficientLayout->addWidget(m_coefficientBox, 1, 1);
    coefficientLayout->addWidget(m_addCoefficient, 2, 0);
    coefficientLayout->addWidget(m_deleteCoefficient, 2, 1);
    coefficientLayout->addWidget(m_confirmCoefficients, 3, 0, 1, 2);
    m_coefficientGrid->setMinimumSize(150, 160);

    m_bandScoreFrame = new QGroupBox(QStringLiteral("单科分段分数显示"), window);
    m_bandScoreFrame->setObjectName(QStringLiteral("Frame4"));
    m_bandScoreGrid = makeGrid(m_bandScoreFrame, "DataGrid2", &m_bandScores);
    m_bandScoreGrid->setMinimumSize(520, 150);
    auto *bandScoreLayout = new QVBoxLayout(m_bandScoreFrame);
    bandScoreLayout->addWidget(m_bandScoreGrid);

    m_pointFrame = new QGroupBox(QStringLiteral("总分分段分数设置"), window);
    m_pointFrame->setObjectName(QStringLiteral("Frame5"));
    m_pointGrid = makeGrid(m_pointFrame, "DataGrid3", &m_points);
    auto *pointLabel = new QLabel(QStringLiteral("分段分数"), m_pointFrame);
    pointLabel->setObjectName(QStringLiteral("Label1"));
    m_pointBox = makeEntryBox(m_pointFrame, "Text1", QStringLiteral("#e0ffe0"));
    m_addPoint = makeButton(m_pointFrame, "Command6", QStringLiteral("添加"));
    m_addPoint->setToolTip(QStringLiteral("所有分段分数添加完成后要按确定按钮！"));
    m_deletePoint = makeButton(m_pointFrame, "Command7", QStringLiteral("删除"));
    m_confirmPoints = makeButton(m_pointFrame, "Command8", QStringLiteral("确定"));
    makeDigitBox(m_pointBox, m_addPoint);
    auto *pointLayout = new QGridLayout(m_pointFrame);
    pointLayout->addWidget(m_pointGrid, 0, 0, 1, 2);
    pointLayout->addWidget(pointLabel, 1, 0);
    pointLayout->addWidget(m_pointBox, 1, 1);
    pointLayout->addWidget(m_addPoint, 2, 0);
    pointLayout->addWidget(m_deletePoint, 2, 1);
    pointLayout->addWidget(m_confirmPoints, 3, 0, 1, 2);
    m_pointGrid->setMinimumSize(150, 160);

    connect(m_addCoefficient, &QPushButton::clicked, this, &BandFrames::addCoefficient);
    connect(m_deleteCoefficient, &QPushButton::clicked, this, &BandFrames::deleteCoefficient);
    connect(m_confirmCoefficients, &QPushButton::clicked, this, &BandFrames::confirmCoefficients);
    connect(m_addPoint, &QPushButton::clicked, this, &BandFrames::addPoint);
    connect(m_deletePoint, &QPushButton::clicked, this, &BandFrames::deletePoint);
    connect(m_confirmPoints, &QPushButton::clicked, this, &BandFrames::confirmPoints);
}

// Leaves the lists in the grids as they are; fresh rows need a call of the show methods.
void BandFrames::reset()
{
    setSubjectBandsEnabled(false);
    setTotalBandsEnabled(false);
    m_coefficientBox->clear();
    m_pointBox->clear();
}

// The buttons sit inside their frames and follow them.
void BandFrames::setSubjectBandsEnabled(bool enabled)
{
    m_coefficientFrame->setEnabled(enabled);
    m_bandScoreFrame->setEnabled(enabled);
}

void BandFrames::setTotalBandsEnabled(bool enabled)
{
    m_pointFrame->setEnabled(enabled);
}

// Last step of the three show methods. The model must already hold the new rows, since the column
// widths and the chosen row are taken from it. A failed read is reported but does not end the
// method, so the grid is set up with whatever rows came back.
void BandFrames::showIn(RecordSetModel *model, QTableView *view, const Status &read)
{
    if (!read)
        sorry(read, Sorry);
    fitGridColumns(view, *model);
    // Gives the delete buttons a definite row. After a deletion the choice therefore returns to
    // the first row, not to a neighbour of the deleted one.
    if (model->rowCount() > 0)
        view->setCurrentIndex(model->index(0, 0));
}

// The rows go to the model even when the read failed, so the grid does not keep an earlier list
// that may no longer match the database.
void BandFrames::showCoefficients()
{
    RecordSet rows;
    const Status read = listBandCoefficients(m_ctx.session->db(), &rows);
    m_coefficients->setRecordSet(std::move(rows));
    showIn(m_coefficients, m_coefficientGrid, read);
}

// Adding or deleting a coefficient does not call this; the owner decides when the scores are read
// again.
void BandFrames::showBandScores()
{
    RecordSet rows;
    const Status read = listBandScores(m_ctx.session->db(), &rows);
    m_bandScores->setRecordSet(std::move(rows));
    showIn(m_bandScores, m_bandScoreGrid, read);
}

void BandFrames::showPoints()
{
    RecordSet rows;
    const Status read = listTotalBandPoints(m_ctx.session->db(), &rows);
    m_points->setRecordSet(std::move(rows));
    showIn(m_points, m_pointGrid, read);
}

void BandFrames::sorry(const Status &refusal, const QString &title)
{
    m_ctx.dialogs->show(m_window,
                        {refusal.message(), DialogService::Icon::Information, title, DialogService::Buttons::Ok});
}

// Any answer but Yes counts as no, so the caller goes ahead only on express consent.
bool BandFrames::confirm(const QString &question)
{
    return m_ctx.dialogs->show(m_window, {question, DialogService::Icon::Information, QStringLiteral("提示！"),
                                          DialogService::Buttons::YesNo}) == DialogService::Answer::Yes;
}

// Passes the text on as typed and leaves the judgement to addBandCoefficient. After a success the
// box is emptied and focused, so the next percentage, say 90 after 100, can be typed straight
// away.
void BandFrames::addCoefficient()
{
    const QString typed = m_coefficientBox->text();
    if (Status s = addBandCoefficient(m_ctx.session->db(), typed); !s) {
        sorry(s, Sorry);
        // An empty entry keeps the box for typing; a refused value is cleared.
        if (typed.trimmed().isEmpty())
            m_coefficientBox->setFocus();
        else
            m_coefficientBox->clear();
        return;
    }
    showCoefficients();
    m_addCoefficient->setEnabled(true);
    m_coefficientBox->clear();
    m_coefficientBox->setFocus();
}

void BandFrames::deleteCoefficient()
{
    const int number = currentNumber(m_coefficientGrid, m_coefficients);
    // An empty list gives -1, and the left side of the test then ends the method before a question
    // is asked.
    if (number < 0 || !confirm(QStringLiteral("你确定要删除此分段设置吗？")))
        return;
    if (Status s = deleteBandCoefficient(m_ctx.session->db(), number); !s)
        sorry(s, Sorry);
    // Runs after a failed delete too, so the grid shows what is stored rather than what was
    // attempted.
    showCoefficients();
}

// Works from the stored coefficients alone: a number still in the entry box and not yet added is
// left out.
void BandFrames::confirmCoefficients()
{
    if (Status s = generateSubjectBandTables(m_ctx.session->db()); !s) {
        sorry(s, Sorry);
        return;
    }
    // Comes last because a directly connected slot may reset these frames before the call returns.
    Q_EMIT generated();
}

void BandFrames::addPoint()
{
    const QString typed = m_pointBox->text();
    if (Status s = addTotalBandPoint(m_ctx.session->db(), typed); !s) {
        const QString title = totalBandPointRefusalTitle(s);
        sorry(s, title);
        // The typed value stays in the box here, whereas a refusal titled Sorry clears it or, if
        // nothing was typed, focuses the box.
        if (title != Sorry) // no subjects yet: nothing else happens
            return;
        if (typed.trimmed().isEmpty())
            m_pointBox->setFocus();
        else
            m_pointBox->clear();
        return;
    }
    showPoints();
    m_addPoint->setEnabled(true);
    m_pointBox->clear();
    m_pointBox->setFocus();
}

// Deletes by 分段号, not by grid row, with the same order of steps as deleteCoefficient.
void BandFrames::deletePoint()
{
    const int number = currentNumber(m_pointGrid, m_points);
    if (number < 0 || !confirm(QStringLiteral("你确定要删除此分段分数吗？")))
        return;
    if (Status s = deleteTotalBandPoint(m_ctx.session->db(), number); !s)
        sorry(s, Sorry);
    showPoints();
}

// On failure nothing is emitted, so the window stays open as it is and the stored points can be
// corrected and confirmed again.
void BandFrames::confirmPoints()
{
    if (Status s = buildTotalBandCountTables(m_ctx.session->db()); !s) {
        sorry(s, Sorry);
        return;
    }
    Q_EMIT generated();
}

} // namespace tessarin
