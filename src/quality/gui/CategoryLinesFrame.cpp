/*
 * Shows the stored admission lines per 类别 in a grid and lets the user add or delete one. Entries
 * go straight to the database through the functions of CategoryLines.h, which decide whether a
 * line is accepted; the frame keeps no list of its own beyond the grid's model. After a change
 * reset() reads everything again, and then linesChanged tells the surroundings. The constructor
 * reads no stored lines, so the owner has to call reset() before the frame shows data.
 */
#include "quality/gui/CategoryLinesFrame.h"

#include "quality/CategoryLines.h"
#include "store/Session.h"
#include "ui/DataGrid.h"
#include "ui/DialogService.h"
#include "ui/EditorSupport.h"
#include "ui/GridColumnsView.h"
#include "ui/RecordSetModel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace tessarin {

using namespace editor;

CategoryLinesFrame::CategoryLinesFrame(const AppContext &ctx, QWidget *parent)
    : QWidget(parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("FrameCategoryLines"));
    m_note = label(this, QStringLiteral("lblCategoryLines"), categoryLinesNote());
    m_note->setWordWrap(true);
    m_lines = new RecordSetModel(this);
    m_grid = createDataGrid(this, m_lines);
    m_grid->setObjectName(QStringLiteral("gridCategoryLines"));
    m_grid->verticalHeader()->hide();
    m_grid->setMinimumSize(200, 110);
    m_grid->setMaximumHeight(150); // a few lines per 类别: the tables above keep the room
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("cboLineCategory"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txtCategoryLineName"));
    m_name->setMaxLength(10);
    m_name->setToolTip(QStringLiteral("分数线的名称，如 特控线、本科线；同名的分数线改为新的分数。"));
    m_score = new QLineEdit(this);
    m_score->setObjectName(QStringLiteral("txtCategoryLineScore"));
    m_score->setToolTip(QStringLiteral("新高考总分的分数线，如 430，可有一位小数。"));
    m_add = button(this, "cmdAddCategoryLine", QStringLiteral("添加"));
    m_delete = button(this, "cmdDeleteCategoryLine", QStringLiteral("删除"));
    // In a dialog, auto-default buttons answer Enter. Enter in the score box already runs
    // addLine(), so a button reacting as well could start a second action from one key press.
    for (QPushButton *b : {m_add, m_delete})
        b->setAutoDefault(false);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_note, 0, 0, 1, 8);
    layout->addWidget(m_grid, 1, 0, 1, 8);
    layout->addWidget(new QLabel(QStringLiteral("类别"), this), 2, 0);
    layout->addWidget(m_category, 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("名称"), this), 2, 2);
    layout->addWidget(m_name, 2, 3);
    layout->addWidget(new QLabel(QStringLiteral("分数线"), this), 2, 4);
    layout->addWidget(m_score, 2, 5);
    layout->addWidget(m_add, 2, 6);
    layout->addWidget(m_delete, 2, 7);

    connect(m_add, &QPushButton::clicked, this, &CategoryLinesFrame::addLine);
    connect(m_score, &QLineEdit::returnPressed, this, &CategoryLinesFrame::addLine);
    connect(m_delete, &QPushButton::clicked, this, &CategoryLinesFrame::deleteLine);
}

void CategoryLinesFrame::reset()
{
    // A failed read is reported but does not stop the rest: the remaining controls are still
    // refilled and the entry boxes cleared.
    Database &db = m_ctx.session->db();
    QStringList categories;
    if (Status s = categoryChoices(db, &categories); !s)
        sorry(s.message());
    refill(m_category, categories);
    RecordSet rows;
    if (Status s = listCategoryLines(db, &rows); !s)
        sorry(s.message());
    m_lines->setRecordSet(std::move(rows));
    fitGridColumns(m_grid, *m_lines);
    // Selecting the first row gives the delete button a visible target from the start.
    if (m_lines->rowCount() > 0)
        m_grid->setCurrentIndex(m_lines->index(0, 0));
    m_name->clear();
    m_score->clear();
}

void CategoryLinesFrame::addLine()
{
    // On a refusal the typed texts stay for correction, and the focus goes to the name box if the
    // name is blank, otherwise to the score box.
    if (Status s = storeCategoryLine(m_ctx.session->db(), m_category->currentText(), m_name->text(), m_score->text());
        !s) {
        sorry(s.message());
        (m_name->text().trimmed().isEmpty() ? m_name : m_score)->setFocus();
        return;
    }
    // The grid is read again before the signal goes out, so whoever receives linesChanged finds
    // the frame already up to date.
    reset();
    m_name->setFocus();
    emit linesChanged();
}

void CategoryLinesFrame::deleteLine()
{
    const RecordSet &rows = m_lines->recordSet();
    if (rows.isEmpty())
        return;
    const QModelIndex current = m_grid->currentIndex();
    // Without a current cell the first row is taken; the check above ensures that there is one.
    const int row = current.isValid() ? current.row() : 0;
    // Columns 0 and 1 hold the 类别 and the name, the pair that also identifies the line for
    // deletion below. Both are filled in by one arg() call, so a name that happens to contain "%2"
    // is shown as typed.
    const QString question = QStringLiteral("你确定要删除%1的分数线“%2”吗？").arg(rows.text(row, 0), rows.text(row, 1));
    if (m_ctx.dialogs->show(this, {question, DialogService::Icon::Question, QStringLiteral("温馨提示"),
                                   DialogService::Buttons::YesNo}) != DialogService::Answer::Yes)
        return;
    if (Status s = deleteCategoryLine(m_ctx.session->db(), rows.text(row, 0), rows.text(row, 1)); !s)
        sorry(s.message());
    // Runs after a failed delete too, so the grid shows what is really stored. It replaces the
    // record set that `rows` refers to, so `rows` must not be used from here on.
    reset();
    emit linesChanged();
}

void CategoryLinesFrame::sorry(const QString &message)
{
    m_ctx.dialogs->show(
        this, {message, DialogService::Icon::Information, QStringLiteral("对不起！"), DialogService::Buttons::Ok});
}

} // namespace tessarin
