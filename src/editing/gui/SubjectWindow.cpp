/*
 * Edits the list of subjects in a working copy and, on confirmation, turns it into the real list
 * and offers to rebuild the tables that depend on it. load() opens the copy and must succeed
 * before the window is shown. Each add, modify or delete writes to the copy and then reads its
 * rows back into m_working, which feeds both the grid and the row ids used by the next edit, so
 * grid row i and m_working row i stay the same subject. Closing or importing instead abandons the
 * copy.
 */
#include "editing/gui/SubjectWindow.h"

#include "store/Session.h"
#include "store/SubjectRules.h"
#include "store/SubjectSchema.h"
#include "ui/DialogService.h"
#include "ui/DigitBox.h"
#include "ui/RecordSetModel.h"
#include "ui/WindowPlacement.h"
#include "ui/Windows.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tessarin {

namespace {

const QString kExcellentCaption = QStringLiteral("优秀＝科目满分×　　　 ％");
const QString kPassCaption = QStringLiteral("及格＝科目满分×　　　 ％");
// Measured to find where the gap begins. The pass caption differs only in its first two
// characters, which are normally as wide in full-width type, so this one lead serves both labels.
const QString kCaptionLead = QStringLiteral("优秀＝科目满分×");
const QString kCaptionGap = QStringLiteral("　　　 ");

QPushButton *makeButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QLineEdit *makeBox(const QString &name, int maxLength, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMaxLength(maxLength);
    return box;
}

// Key_Return is the main key, Key_Enter the one on the keypad.
bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

// Builds the controls but reads no subjects; the rows come from load(), which can fail and is
// therefore left to the caller.
SubjectWindow::SubjectWindow(const AppContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("Form2"));
    centreWhenFirstShown(this, CentreOn::MainWindowOrScreen);
    setWindowTitle(QStringLiteral("科目设置"));
    buildControls();
    connect(m_ctx.session, &Session::databaseReplaced, this, &SubjectWindow::databaseReplacedElsewhere);
}

void SubjectWindow::buildControls()
{
    // Frame3: the entry boxes and the edit buttons.
    auto *entry = new QGroupBox(this);
    entry->setObjectName(QStringLiteral("Frame3"));
    auto *nameLabel = new QLabel(QStringLiteral("科目名称："), entry);
    nameLabel->setObjectName(QStringLiteral("Label2"));
    // The lengths bound the input: two characters for a name, three digits for full marks, so 999
    // at most, and two for each percentage, so 99 at most.
    m_name = makeBox(QStringLiteral("Text1"), 2, entry);
    auto *fullLabel = new QLabel(QStringLiteral("满分分数："), entry);
    fullLabel->setObjectName(QStringLiteral("Label3"));
    m_full = makeBox(QStringLiteral("Text2"), 3, entry);
    m_add = makeButton(QStringLiteral("Command1"), QStringLiteral("添加"), entry);
    m_modify = makeButton(QStringLiteral("Command6"), QStringLiteral("修改"), entry);
    m_delete = makeButton(QStringLiteral("Command2"), QStringLiteral("删除"), entry);
    auto *reset = makeButton(QStringLiteral("Command4"), QStringLiteral("重输"), entry);

    auto *boxes = new QGridLayout;
    boxes->addWidget(nameLabel, 0, 0);
    boxes->addWidget(m_name, 0, 1);
    boxes->addWidget(fullLabel, 1, 0);
    boxes->addWidget(m_full, 1, 1);
    auto *editButtons = new QHBoxLayout;
    for (QPushButton *b : {m_add, m_modify, m_delete, reset})
        editButtons->addWidget(b);
    auto *entryLayout = new QVBoxLayout(entry);
    entryLayout->addLayout(boxes);
    entryLayout->addLayout(editButtons);

    // Frame1: the two percentages, each box over the gap in its caption.
    auto *levels = new QGroupBox(QStringLiteral("等级系数设置"), this);
    levels->setObjectName(QStringLiteral("Frame1"));
    m_excellentLabel = new QLabel(kExcellentCaption, levels);
    m_excellentLabel->setObjectName(QStringLiteral("Label4"));
    m_passLabel = new QLabel(kPassCaption, levels);
    m_passLabel->setObjectName(QStringLiteral("Label5"));
    // A child of its label rather than an item of a layout, so its position has to be set by hand
    // in placePercentBoxes.
    m_excellent = makeBox(QStringLiteral("Text3"), 2, m_excellentLabel);
    m_excellent->setText(QStringLiteral("80"));
    m_pass = makeBox(QStringLiteral("Text4"), 2, m_passLabel);
    m_pass->setText(QStringLiteral("60"));
    for (QLabel *label : {m_excellentLabel, m_passLabel}) {
        // The boxes add nothing to their labels' size hints, so the labels are made high enough
        // for a box here.
        label->setMinimumHeight(m_excellent->sizeHint().height());
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(kExcellentCaption) + 8);
    }
    auto *levelLayout = new QVBoxLayout(levels);
    levelLayout->addWidget(m_excellentLabel);
    levelLayout->addWidget(m_passLabel);

    // The digit boxes: only digits and Backspace; Enter in the full marks goes to 添加.
    makeDigitBox(m_full, m_add);
    makeDigitBox(m_excellent, nullptr);
    makeDigitBox(m_pass, nullptr);
    m_name->installEventFilter(this);

    // Frame2: the working rows.
    auto *gridFrame = new QGroupBox(this);
    gridFrame->setObjectName(QStringLiteral("Frame2"));
    m_gridCaption = new QLabel(gridFrame);
    m_gridCaption->setObjectName(QStringLiteral("DataGrid1Caption"));
    m_gridCaption->setAlignment(Qt::AlignCenter);
    m_grid = new QTableView(gridFrame);
    m_grid->setObjectName(QStringLiteral("DataGrid1"));
    m_model = new RecordSetModel(m_grid);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->setMinimumSize(420, 220);
    // Connected after setModel, which gives the view a new selection model; an earlier connection
    // would be left on the old one. The signal also fires for setCurrentIndex, which is why
    // reloadWorkingRows blocks it.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showCurrentSubject(); });
    auto *gridLayout = new QVBoxLayout(gridFrame);
    gridLayout->addWidget(m_gridCaption);
    gridLayout->addWidget(m_grid);

    auto *importButton = makeButton(QStringLiteral("Command7"), QStringLiteral("从Excel中导入"), this);
    auto *confirmButton = makeButton(QStringLiteral("Command3"), QStringLiteral("确 定"), this);
    auto *cancelButton = makeButton(QStringLiteral("Command5"), QStringLiteral("取 消"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(importButton);
    bottom->addStretch();
    bottom->addWidget(confirmButton);
    bottom->addWidget(cancelButton);

    auto *top = new QHBoxLayout;
    top->addWidget(entry);
    top->addWidget(levels);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(gridFrame);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_add, &QPushButton::clicked, this, &SubjectWindow::addSubject);
    connect(m_modify, &QPushButton::clicked, this, &SubjectWindow::modifySubject);
    connect(m_delete, &QPushButton::clicked, this, &SubjectWindow::deleteSubject);
    connect(reset, &QPushButton::clicked, this, &SubjectWindow::resetBoxes);
    connect(confirmButton, &QPushButton::clicked, this, &SubjectWindow::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
    connect(importButton, &QPushButton::clicked, this, &SubjectWindow::importFromWorkbook);
    placePercentBoxes();
}

// Lays each box over the blank in its caption: x is the left margin plus the width of the lead,
// and y centres it, so a box 20 high in a label 24 high sits at y = 2. The width is at least that
// of three digits, even in a font with narrow blanks.
void SubjectWindow::placePercentBoxes()
{
    const QFontMetrics metrics = m_excellentLabel->fontMetrics();
    const int x = m_excellentLabel->contentsMargins().left() + metrics.horizontalAdvance(kCaptionLead);
    const int width =
        std::max(metrics.horizontalAdvance(kCaptionGap), metrics.horizontalAdvance(QStringLiteral("000")));
    for (QLineEdit *box : {m_excellent, m_pass}) {
        auto *label = static_cast<QLabel *>(box->parentWidget());
        box->setGeometry(x, (label->height() - box->sizeHint().height()) / 2, width, box->sizeHint().height());
    }
}

void SubjectWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Repeated here because the layout gives the labels their final height only on showing; the
    // call made during construction worked with provisional sizes.
    placePercentBoxes();
    m_name->setFocus();
}

bool SubjectWindow::load()
{
    Session &session = *m_ctx.session;
    Status status = session.openConnection();
    // The copy is opened only over a working connection; either failure ends in the one message
    // below.
    if (status)
        status = openWorkingCopy(session.db());
    if (!status) {
        report(status.message(), QStringLiteral("对不起！"), true);
        return false;
    }
    if (!reloadWorkingRows())
        return false;
    const bool any = m_working.count() > 0;
    m_delete->setEnabled(any);
    m_modify->setEnabled(any);
    // The caption counts the subjects found at load and stays as it is.
    m_gridCaption->setText(QStringLiteral("共有：%1 个科目！").arg(m_working.count()));
    // Called directly because reloadWorkingRows blocks the selection signal that would otherwise
    // fill the boxes.
    showCurrentSubject();
    return true;
}

// Takes the wanted row as a hint and clamps it to the rows there are: with 3 rows, 5 becomes 2.
// The count is tested first because clamp needs an upper bound not below the lower one, and an
// empty list would give -1. A failed read is reported here, so callers need only stop.
bool SubjectWindow::reloadWorkingRows(int currentRow)
{
    if (Status s = loadWorkingCopy(m_ctx.session->db(), &m_working); !s) {
        report(s.message(), QStringLiteral("对不起！"), true);
        return false;
    }
    {
        // Binding the rows must not read them into the boxes: only a selection does.
        const QSignalBlocker block(m_grid->selectionModel());
        m_model->setRecordSet(m_working.rows);
        if (m_working.count() > 0) {
            const int row = std::clamp(currentRow, 0, m_working.count() - 1);
            m_grid->setCurrentIndex(m_model->index(row, 0));
        }
    }
    return true;
}

int SubjectWindow::currentRow() const
{
    const int row = m_grid->currentIndex().row();
    // Falls back to the first row when none is selected, and gives -1 only for an empty list.
    // Callers that test the count first can therefore use the result as an index without another
    // check.
    return row >= 0 && row < m_working.count() ? row : (m_working.count() > 0 ? 0 : -1);
}

void SubjectWindow::showCurrentSubject()
{
    const int row = currentRow();
    if (row < 0)
        return;
    m_name->setText(m_working.rows.text(row, QStringLiteral("科目名称")));
    m_full->setText(RecordSetModel::displayText(m_working.rows.value(row, QStringLiteral("科目满分"))));
}

void SubjectWindow::checkKm()
{
    // Compares trimmed, as names are stored, and case-sensitively, so A and a count as two
    // subjects.
    m_kmRepeated = m_working.names().contains(m_name->text().trimmed(), Qt::CaseSensitive);
}

void SubjectWindow::report(const QString &text, const QString &title, bool informationIcon)
{
    m_ctx.dialogs->show(this, {text, informationIcon ? DialogService::Icon::Information : DialogService::Icon::None,
                               title, DialogService::Buttons::Ok});
}

// Fills *subject only when both percentages are given; otherwise it reports, puts the cursor in
// the empty box, the excellent one if both are empty, and returns false. Name and full marks must
// have been checked by the caller, since toInt turns an empty text into 0.
bool SubjectWindow::subjectFromBoxes(Subject *subject)
{
    if (m_excellent->text().isEmpty() || m_pass->text().isEmpty()) {
        report(QStringLiteral("优秀和及格的百分比不能为空！"), QStringLiteral("对不起！"), true);
        (m_excellent->text().isEmpty() ? m_excellent : m_pass)->setFocus();
        return false;
    }
    // The stored name is what the box shows, without blanks at either end.
    *subject = makeSubject(m_name->text().trimmed().left(2), m_full->text().toInt(), m_excellent->text().toInt(),
                           m_pass->text().toInt());
    return true;
}

void SubjectWindow::addSubject()
{
    if (m_working.count() > 0) {
        checkKm();
        if (m_kmRepeated) {
            report(QStringLiteral("科目名称不能重复！"));
            return;
        }
    }
    if (m_name->text().trimmed().isEmpty() || m_full->text().isEmpty()) {
        report(QStringLiteral("科目名称或科目满分不能为空！"), QStringLiteral("对不起！"), true);
        return;
    }
    Subject subject;
    if (!subjectFromBoxes(&subject))
        return;
    if (Status s = addWorkingSubject(m_ctx.session->db(), subject); !s) {
        report(s.message(), QStringLiteral("对不起！"), true);
        return;
    }
    if (!reloadWorkingRows())
        return;
    // There is at least one row now, so both buttons can go on after an empty start.
    m_delete->setEnabled(true);
    m_modify->setEnabled(true);
    // Ready for the next subject, so several can be typed in a row.
    m_name->clear();
    m_full->clear();
    m_name->setFocus();
}

void SubjectWindow::modifySubject()
{
    if (m_working.count() == 0) {
        report(QStringLiteral("没有可修改的科目！"));
        return;
    }
    if (m_name->text().trimmed().isEmpty() || m_full->text().isEmpty()) {
        report(QStringLiteral("请选择一个科目才能改！"));
        return;
    }
    Subject subject;
    if (!subjectFromBoxes(&subject))
        return;
    // Saved because the reload resets the selection; passing it back keeps the modified subject
    // current. The count test above rules out -1.
    const int row = currentRow();
    if (Status s = modifyWorkingSubject(m_ctx.session->db(), m_working.rowIds.at(row), subject); !s) {
        report(s.message(), QStringLiteral("对不起！"), true);
        return;
    }
    reloadWorkingRows(row);
}

void SubjectWindow::deleteSubject()
{
    if (m_working.count() == 0) {
        report(QStringLiteral("没有可修删除的科目！"));
        return;
    }
    Database &db = m_ctx.session->db();
    if (m_ctx.dialogs->show(this, {QStringLiteral("你确定要删除此科目吗？"), DialogService::Icon::Information,
                                   QStringLiteral("提示！"), DialogService::Buttons::YesNo}) ==
        DialogService::Answer::Yes) {
        // currentRow cannot be -1 here, as the empty list was turned away above.
        if (Status s = deleteWorkingSubject(db, m_working.rowIds.at(currentRow())); !s) {
            report(s.message(), QStringLiteral("对不起！"), true);
            return;
        }
        // A deletion empties the boxes; after No they keep their texts.
        m_name->clear();
        m_full->clear();
    }
    // Whatever the answer, the numbers are made gapless again.
    if (Status s = renumberSubjects(db); !s)
        report(s.message(), QStringLiteral("对不起！"), true);
    // Reads the new numbers in, also after a failed renumbering, so the rows in memory match the
    // table.
    reloadWorkingRows();
}

void SubjectWindow::resetBoxes()
{
    m_name->clear();
    m_full->clear();
}

void SubjectWindow::confirm()
{
    if (m_working.count() == 0) {
        report(QStringLiteral("你没输入任何科目！"));
        return;
    }
    Session &session = *m_ctx.session;
    // A refusal here leaves the window open, before any question about the old records.
    if (Status s = confirmWorkingCopy(session.db()); !s) {
        report(s.message(), QStringLiteral("对不起！"), true);
        return;
    }
    // Kmszb now holds the new list, whatever the answer below.
    (void)session.loadSubjects();
    const SubjectList subjects = session.subjects();
    if (subjects.isEmpty()) {
        report(QStringLiteral("没有任何科目！"));
        return;
    }
    // Yes rebuilds the class and score tables for the new subjects and loses their records; No
    // closes with just the list changed.
    if (m_ctx.dialogs->show(this, {QStringLiteral("这样会删除原有班级信息和分数记录，你确定要这样操作吗?"),
                                   DialogService::Icon::Question, QStringLiteral("温馨提示"),
                                   DialogService::Buttons::YesNo}) == DialogService::Answer::Yes) {
        if (Status s = buildSubjectTables(session.db(), subjects); !s) {
            report(s.message(), QStringLiteral("对不起！"), true);
        } else {
            // This window listens to databaseReplaced itself. The flag makes
            // databaseReplacedElsewhere ignore the signal raised by its own rebuild, while other
            // windows still react to it.
            m_rebuilding = true;
            session.notifyDatabaseReplaced();
            m_rebuilding = false;
        }
    }
    close();
}

void SubjectWindow::importFromWorkbook()
{
    // The working copy is abandoned; the import window takes over.
    const AppContext ctx = m_ctx;
    // The context was copied beforehand, so nothing of this window is needed once it has closed.
    close();
    windows::openImport(ctx, windows::ImportTarget::Subjects);
}

void SubjectWindow::databaseReplacedElsewhere()
{
    // The working copy belonged to the file that was replaced.
    if (!m_rebuilding)
        close();
}

// Enter in the name box moves on to the full marks.
bool SubjectWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_name && event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent *>(event))) {
        m_full->setFocus();
        // Returning true ends the key press here, so the line edit does not get it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

namespace windows {

void openSubjectSetup(const AppContext &ctx, bool modal)
{
    auto *window = new SubjectWindow(ctx);
    // Loaded before it is shown, so a failure, already reported by load(), deletes the window
    // without it ever appearing.
    if (!window->load()) {
        delete window;
        return;
    }
    showTracked(window, modal);
}

} // namespace windows

} // namespace tessarin
