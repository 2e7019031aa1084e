/*
 * Lists students with their scores in a grid and edits one at a time through a row of boxes.
 * Selecting a grid row copies its fields into the boxes; add and modify read the boxes back, write
 * to the database and then fetch the stored row again for the grid. The boxes, the grid columns
 * and the subject list share one order, so load() rebuilds the score boxes before it shows any
 * rows. m_listingHasTotal records which columns the rows on show have, and single rows fetched
 * later must match it.
 */
#include "editing/gui/ScoreEditorWindow.h"

#include "editing/ClassRecords.h"
#include "editing/gui/ClassListBox.h"
#include "store/Session.h"
#include "ui/DialogService.h"
#include "ui/EditorSupport.h"
#include "ui/RecordSetModel.h"
#include "ui/Windows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tessarin {

using namespace editor;

namespace {

// Doubles as the mark of an untouched box: findByExamNumber treats this text like an empty one.
const QString ExamNumberPrompt = QStringLiteral("输入学号");

struct FixedBox
{
    const char *box;
    const char *label;
};
// The order is fixed by use: showCurrentScore puts grid field i into box i, and boxTexts reads the
// boxes by index 0 to 3.
constexpr FixedBox FixedBoxes[] = {{"学校", "Label4"}, {"班级", "Label5"}, {"考号", "Label6"}, {"姓名", "Label7"}};
constexpr int FixedCount = int(std::size(FixedBoxes));

} // namespace

ScoreEditorWindow::ScoreEditorWindow(const AppContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(QStringLiteral("分数录入"));
    buildControls();
    connect(m_ctx.session, &Session::databaseReplaced, this, &ScoreEditorWindow::onDatabaseReplaced);
    load();
}

void ScoreEditorWindow::buildControls()
{
    auto *numberFrame = frame(this, "Frame1", QStringLiteral("按学号查询"));
    m_examNumber = findBox(numberFrame, "Combo4", ExamNumberPrompt);
    auto *numberFind = button(numberFrame, "Command2", QStringLiteral("查 找"));
    auto *numberLayout = new QHBoxLayout(numberFrame);
    numberLayout->addWidget(m_examNumber);
    numberLayout->addWidget(numberFind);

    auto *conditionFrame = frame(this, "Frame2", QStringLiteral("按条件查询"));
    m_school = findBox(conditionFrame, "Combo1", allEntriesText());
    m_class = findBox(conditionFrame, "Combo2", allEntriesText());
    m_name = findBox(conditionFrame, "Combo3", allEntriesText());
    m_order = findBox(conditionFrame, "Combo5", QString());
    m_order->addItems(scoreOrderTexts());
    m_order->setEditText(scoreOrderTexts().first());
    auto *conditionFind = button(conditionFrame, "Command1", QStringLiteral("查 找"));
    auto *conditionLayout = new QHBoxLayout(conditionFrame);
    conditionLayout->addWidget(label(conditionFrame, QStringLiteral("Label1"), QStringLiteral("学 校：")));
    conditionLayout->addWidget(m_school);
    conditionLayout->addWidget(label(conditionFrame, QStringLiteral("Label2"), QStringLiteral("班 级：")));
    conditionLayout->addWidget(m_class);
    conditionLayout->addWidget(label(conditionFrame, QStringLiteral("Label3"), QStringLiteral("姓 名：")));
    conditionLayout->addWidget(m_name);
    conditionLayout->addWidget(label(conditionFrame, QStringLiteral("Label8"), QStringLiteral("排序：")));
    conditionLayout->addWidget(m_order);
    conditionLayout->addWidget(conditionFind);

    m_editFrame = frame(this, "Frame3", QStringLiteral("编 辑"));
    m_editLayout = new QGridLayout(m_editFrame);
    for (int i = 0; i < FixedCount; ++i) {
        const QString name = QString::fromUtf8(FixedBoxes[i].box);
        m_fixedBoxes << addLabelledBox(m_editLayout, i, QString::fromUtf8(FixedBoxes[i].label), name, name).box;
    }

    EditButtons edits;
    auto *editButtons = editButtonsFrame(this, "Frame4", QString(), &edits);
    m_add = edits.add;
    WorkingGrid::NavigationButtons nav;
    auto *moveFrame = navigationFrame(this, "Frame5", QString(), &nav);

    m_grid = new WorkingGrid(this);

    auto *toClasses = button(this, "Command13", QStringLiteral("打开班级信息录入窗口验证人数逻辑关系"));
    auto *import = button(this, "Command11", QStringLiteral("从Excel导入"));
    auto *exit = button(this, "Command12", QStringLiteral("退 出"));

    auto *finds = new QHBoxLayout;
    finds->addWidget(numberFrame);
    finds->addWidget(conditionFrame, 1);
    auto *actions = new QHBoxLayout;
    actions->addWidget(editButtons);
    actions->addWidget(moveFrame);
    actions->addStretch();
    auto *bottom = new QHBoxLayout;
    for (QPushButton *b : {toClasses, import, exit})
        bottom->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(finds);
    layout->addWidget(m_editFrame);
    layout->addLayout(actions);
    layout->addWidget(m_grid->caption());
    layout->addWidget(m_grid->view(), 1);
    layout->addLayout(bottom);
    resize(1000, 680);

    connect(numberFind, &QPushButton::clicked, this, &ScoreEditorWindow::findByExamNumber);
    connect(conditionFind, &QPushButton::clicked, this, &ScoreEditorWindow::findByCondition);
    // Refilled at each focus, so the classes follow the school shown at that moment; the names
    // below likewise follow school and class.
    onFocusIn(m_class, [this] { fillClassList(m_ctx, this, m_school, m_class); });
    onFocusIn(m_name, [this] { fillNameList(); });
    m_grid->connectNavigation(nav);
    connect(m_grid, &WorkingGrid::rowSelected, this, &ScoreEditorWindow::showCurrentScore);
    connect(edits.create, &QPushButton::clicked, this, &ScoreEditorWindow::newScore);
    connect(m_add, &QPushButton::clicked, this, &ScoreEditorWindow::addScore);
    connect(edits.remove, &QPushButton::clicked, this, &ScoreEditorWindow::deleteScore);
    connect(edits.modify, &QPushButton::clicked, this, &ScoreEditorWindow::modifyScore);
    connect(toClasses, &QPushButton::clicked, this, &ScoreEditorWindow::openClasses);
    connect(import, &QPushButton::clicked, this, &ScoreEditorWindow::openImport);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
}

void ScoreEditorWindow::rebuildSubjectBoxes()
{
    // m_scoreBoxes points at boxes that m_subjectControls also holds, so deleting through the one
    // list and merely clearing the other frees each box once.
    qDeleteAll(m_subjectControls);
    m_subjectControls.clear();
    m_scoreBoxes.clear();
    // Labels above their boxes, one column per subject in subject order.
    int column = FixedCount;
    // Subjects start right after the four fixed boxes: the third subject gets column 6.
    for (const Subject &subject : std::as_const(m_subjects)) {
        const LabelledBox added =
            addLabelledBox(m_editLayout, column, subject.name + QStringLiteral("a"), subject.name, subject.name);
        m_subjectControls << added.label << added.box;
        m_scoreBoxes << added.box;
        ++column;
    }
}

// A failed step is reported but does not stop the load: the window goes on with the subjects the
// session holds, and a failed listing is replaced by an empty one, so no rows of an earlier
// subject list stay behind.
void ScoreEditorWindow::load()
{
    if (Status s = m_ctx.session->loadSubjects(); !s)
        refuse(m_ctx, this, s);
    m_subjects = m_ctx.session->subjects();
    rebuildSubjectBoxes();
    QStringList schools;
    if (Status s = schoolNames(m_ctx.session->db(), &schools); !s)
        refuse(m_ctx, this, s);
    refill(m_school, QStringList{allEntriesText()} + schools);

    KeyedRows listing;
    if (!listOrRefuse(m_ctx, this, allScoresSource(m_subjects), &listing))
        listing = KeyedRows{};
    m_listingHasTotal = true;
    // Counted here because the next call moves the listing away.
    const int rows = listing.rowCount();
    m_grid->show(m_ctx.session->db(), std::move(listing));
    m_grid->setCaptionText(loadCaption(rows));
    m_grid->fitColumns();
    showCurrentScore();
    // Add stays off until newScore has emptied the boxes; loads and finds turn it off again.
    m_add->setEnabled(false);
}

void ScoreEditorWindow::fillNameList()
{
    QStringList names;
    if (Status s = studentNames(m_ctx.session->db(), m_school->currentText(), m_class->currentText(), &names); !s)
        refuse(m_ctx, this, s);
    refill(m_name, QStringList{allEntriesText()} + names);
}

void ScoreEditorWindow::showCurrentScore()
{
    // Without a current row the boxes keep what they show.
    if (m_grid->currentRow() < 0)
        return;
    // Fields by position: 学校, 班级, 考号, 姓名 0-3, subject i 4 + i.
    for (int i = 0; i < FixedCount; ++i)
        m_fixedBoxes[i]->setText(m_grid->currentText(i));
    for (int i = 0; i < m_scoreBoxes.size(); ++i)
        m_scoreBoxes[i]->setText(m_grid->currentText(4 + i));
}

void ScoreEditorWindow::clearScoreBoxes()
{
    for (QLineEdit *box : std::as_const(m_fixedBoxes))
        box->clear();
    for (QLineEdit *box : std::as_const(m_scoreBoxes))
        box->clear();
}

// Returns the texts as typed. Scores come in subject order because m_scoreBoxes was filled from
// m_subjects, which the callers pass along with this input.
ScoreInput ScoreEditorWindow::boxTexts() const
{
    ScoreInput input{
        m_fixedBoxes[0]->text(), m_fixedBoxes[1]->text(), m_fixedBoxes[2]->text(), m_fixedBoxes[3]->text(), {}};
    for (QLineEdit *box : m_scoreBoxes)
        input.scores << box->text();
    return input;
}

void ScoreEditorWindow::findByExamNumber()
{
    const QString number = m_examNumber->currentText();
    if (number.isEmpty() || number == ExamNumberPrompt) {
        notify(m_ctx, this, QStringLiteral("请输入考号后再查询！"));
        return;
    }
    KeyedRows listing;
    if (!listOrRefuse(m_ctx, this, scoresByExamNumberSource(number.trimmed()), &listing))
        return;
    // Rows fetched later by addScore and modifyScore must leave the total out too, or their fields
    // would not match the columns on show.
    m_listingHasTotal = false;
    const int rows = listing.rowCount();
    // The grid shows the result even when it is empty.
    m_grid->show(m_ctx.session->db(), std::move(listing));
    // An empty result leaves widths and caption untouched here.
    if (rows > 0) {
        m_grid->fitColumns();
        m_grid->setCaptionText(findCaption(rows));
    }
    showCurrentScore();
    m_add->setEnabled(false);
}

void ScoreEditorWindow::findByCondition()
{
    ListingSource source = findScoresSource(m_subjects, m_school->currentText(), m_class->currentText(),
                                            m_name->currentText(), scoreOrderFromText(m_order->currentText()));
    KeyedRows listing;
    if (!listOrRefuse(m_ctx, this, std::move(source), &listing))
        return;
    // The flag changes only when the result has gone into the grid. After a find without rows the
    // grid goes on showing the older listing, and the flag must still describe that one.
    if (showFound(m_grid, m_ctx.session->db(), std::move(listing)))
        m_listingHasTotal = true;
    showCurrentScore();
    m_add->setEnabled(false);
}

void ScoreEditorWindow::newScore()
{
    clearScoreBoxes();
    m_add->setEnabled(true);
}

void ScoreEditorWindow::addScore()
{
    const ScoreInput input = boxTexts();
    qint64 rowId = -1;
    // The qualifier is needed: inside the class, plain addScore names this method and hides the
    // free function.
    if (Status s = tessarin::addScore(m_ctx.session->db(), m_subjects, input, &rowId); !s) {
        // An unfilled field gets a plain notice; other failures get the warning dialog.
        if (s.message() == emptyFieldMessage())
            notify(m_ctx, this, s.message());
        else
            refuse(m_ctx, this, s);
        return;
    }
    // The new student joins the rows on show, at their end and unsorted.
    Listing added;
    if (!m_grid->isDetached()) {
        // The student is stored by now. If the row cannot be read back, the grid simply goes
        // without it.
        if (listOrRefuse(m_ctx, this, scoreRowQuery(m_subjects, rowId, m_listingHasTotal), &added) &&
            !added.rows.isEmpty()) {
            m_grid->appendRow(rowId, added.rows.row(0));
            m_grid->setCurrentRow(m_grid->rowOf(rowId));
        }
        return;
    }
    // After a find that found nothing the grid still shows older rows: the
    // new student becomes the one row on show, so that what the grid shows is
    // what modify and delete act on.
    m_listingHasTotal = true;
    if (listOrRefuse(m_ctx, this, scoreRowQuery(m_subjects, rowId, true), &added))
        m_grid->show(std::move(added));
}

void ScoreEditorWindow::modifyScore()
{
    // The position serves the grid, the row id the database; both are taken before anything
    // changes.
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    const qint64 rowId = m_grid->currentRowId();
    if (Status s = tessarin::modifyScore(m_ctx.session->db(), m_subjects, rowId, boxTexts()); !s) {
        refuse(m_ctx, this, s);
        return;
    }
    // Read back so the grid shows the stored values rather than the typed ones. The success notice
    // below does not depend on this, as the change itself has been made by then.
    Listing stored;
    if (listOrRefuse(m_ctx, this, scoreRowQuery(m_subjects, rowId, m_listingHasTotal), &stored) &&
        !stored.rows.isEmpty())
        m_grid->replaceRow(row, stored.rows.row(0));
    notify(m_ctx, this, QStringLiteral("修改成功！"));
}

void ScoreEditorWindow::deleteScore()
{
    if (m_grid->workingRowCount() == 0)
        return;
    if (!confirmDelete(m_ctx, this))
        return;
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    // The database goes first, so a refused deletion leaves the row in the grid.
    if (Status s = tessarin::deleteScore(m_ctx.session->db(), m_grid->currentRowId()); !s) {
        refuse(m_ctx, this, s);
        return;
    }
    m_grid->removeRow(row);
    m_grid->clearCurrentRow(row);
    // showCurrentScore leaves the boxes alone when no row is current, so the deleted student's
    // texts have to be emptied here.
    clearScoreBoxes();
    notify(m_ctx, this, QStringLiteral("删除成功！"));
    m_grid->fitColumns();
}

void ScoreEditorWindow::openClasses()
{
    closeAndOpen(this, m_ctx, windows::openClassEditor);
}

void ScoreEditorWindow::openImport()
{
    // Wrapped in a lambda because closeAndOpen is given a function of the context alone, while
    // openImport also needs its target.
    closeAndOpen(this, m_ctx, [](const AppContext &ctx) { windows::openImport(ctx, windows::ImportTarget::Scores); });
}

// The new database may have other subjects, so the whole window is loaded again. Without both the
// score and the class table there is nothing to edit, and the window closes; isOpen is tested
// first because the table tests use the connection.
void ScoreEditorWindow::onDatabaseReplaced()
{
    Session *session = m_ctx.session;
    if (!session->isOpen() || !session->db().tableExists(QStringLiteral("Fszb")) ||
        !session->db().tableExists(QStringLiteral("Bjxxb"))) {
        close();
        return;
    }
    load();
}

namespace windows {

void openScoreEditor(const AppContext &ctx)
{
    // The name must equal the one the constructor sets, or raiseOpen would not find an open window
    // and a second would be built. The lambda captures nothing, which lets it convert to the plain
    // function pointer openEditor takes.
    editor::openEditor(ctx, QStringLiteral("Form10"),
                       [](const AppContext &c) -> QWidget * { return new ScoreEditorWindow(c); });
}

} // namespace windows
} // namespace tessarin
