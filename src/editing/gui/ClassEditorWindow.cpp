/*
 * Shows the classes in a grid with edit boxes for the current row, and lets the user find, add,
 * change, delete and check them. m_workingQuery remembers the statement behind the listing, so
 * that a delete can run it again. The boxes are filled from grid columns by position and read back
 * by boxTexts, so their order must agree with the class listing. load resets the window to all
 * classes; it runs at the start, after a clean head count check and when the database is replaced.
 * Store functions do the writing, and the grid is then refreshed from what is stored.
 */
#include "editing/gui/ClassEditorWindow.h"

#include "editing/gui/ClassListBox.h"
#include "exchange/gui/GridExportAction.h"
#include "stats/HeadCounts.h"
#include "store/Session.h"
#include "store/SubjectSchema.h"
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

// The fixed boxes of the edit frame: box name, label name, label text.
struct FixedBox
{
    const char *box;
    const char *label;
    const char *text;
};
// The order matters: showCurrentClass fills box i from grid column 1 + i, and boxTexts reads the
// boxes by index from 0 to 4.
constexpr FixedBox FixedBoxes[] = {
    {"学校", "Label4", "学校"},         {"班级", "Label5", "班级"},         {"学生基数", "Label3", "学生基数"},
    {"参评人数", "Label6", "参评人数"}, {"参考人数", "Label7", "参考人数"},
};
constexpr int FixedCount = int(std::size(FixedBoxes));

} // namespace

ClassEditorWindow::ClassEditorWindow(const AppContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("班级信息编辑"));
    // The controls must exist before load, which fills the grid and the boxes and sets the
    // buttons.
    buildControls();
    connect(m_ctx.session, &Session::databaseReplaced, this, &ClassEditorWindow::onDatabaseReplaced);
    load();
}

void ClassEditorWindow::buildControls()
{
    auto *findFrame = frame(this, "Frame2", QStringLiteral("查 找"));
    m_school = findBox(findFrame, "Combo1", allEntriesText());
    m_class = findBox(findFrame, "Combo2", allEntriesText());
    auto *findButton = button(findFrame, "Command1", QStringLiteral("查 找"));
    auto *findLayout = new QHBoxLayout(findFrame);
    findLayout->addWidget(label(findFrame, QStringLiteral("Label1"), QStringLiteral("学 校：")));
    findLayout->addWidget(m_school);
    findLayout->addWidget(label(findFrame, QStringLiteral("Label2"), QStringLiteral("班 级：")));
    findLayout->addWidget(m_class);
    findLayout->addWidget(findButton);

    WorkingGrid::NavigationButtons nav;
    auto *moveFrame = navigationFrame(this, "Frame3", QStringLiteral("定 位"), &nav);
    EditButtons edits;
    auto *editFrame = editButtonsFrame(this, "Frame4", QStringLiteral("编 辑 操 作"), &edits);
    // Kept as a member because the add button is switched on and off as the user moves between
    // creating and browsing.
    m_add = edits.add;

    m_editFrame = frame(this, "Frame1", QStringLiteral("编辑当前记录："));
    m_editLayout = new QGridLayout(m_editFrame);
    for (int i = 0; i < FixedCount; ++i) {
        const FixedBox &fixed = FixedBoxes[i];
        m_fixedBoxes << addLabelledBox(m_editLayout, i, QString::fromUtf8(fixed.label), QString::fromUtf8(fixed.text),
                                       QString::fromUtf8(fixed.box))
                            .box;
    }

    // The grid supplies its own caption and view, which are placed in the layout further down, and
    // it must exist before the navigation buttons are connected.
    m_grid = new WorkingGrid(this);

    auto *validate = button(this, "Command12", QStringLiteral("验证人数逻辑关系"));
    m_export = button(this, "Command13", QStringLiteral("结果导出到Excel中"));
    m_surplus = button(this, "Command14", QStringLiteral("删除多余参考名单"));
    auto *import = button(this, "Command2", QStringLiteral("从Excel导入"));
    auto *exit = button(this, "Command11", QStringLiteral("退出"));

    auto *top = new QHBoxLayout;
    top->addWidget(findFrame);
    top->addWidget(moveFrame);
    top->addWidget(editFrame);
    auto *bottom = new QHBoxLayout;
    for (QPushButton *b : {validate, m_export, m_surplus, import, exit})
        bottom->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_editFrame);
    layout->addWidget(m_grid->caption());
    layout->addWidget(m_grid->view(), 1);
    layout->addLayout(bottom);
    resize(1000, 640);

    connect(findButton, &QPushButton::clicked, this, &ClassEditorWindow::find);
    // The class list is filled when its box gets the focus, so it follows whatever school is
    // entered at that moment.
    onFocusIn(m_class, [this] { fillClassList(m_ctx, this, m_school, m_class); });
    m_grid->connectNavigation(nav);
    connect(m_grid, &WorkingGrid::rowSelected, this, &ClassEditorWindow::showCurrentClass);
    connect(edits.create, &QPushButton::clicked, this, &ClassEditorWindow::newClass);
    connect(m_add, &QPushButton::clicked, this, &ClassEditorWindow::addClass);
    connect(edits.remove, &QPushButton::clicked, this, &ClassEditorWindow::deleteClass);
    connect(edits.modify, &QPushButton::clicked, this, &ClassEditorWindow::modifyClass);
    connect(validate, &QPushButton::clicked, this, &ClassEditorWindow::validateHeadCounts);
    // The view is read at the click, so the export takes the listing then shown, such as the
    // classes found in breach.
    connect(m_export, &QPushButton::clicked, this,
            [this] { exportGridToWorkbook(m_ctx, this, m_grid->view(), QStringLiteral("班级信息")); });
    connect(m_surplus, &QPushButton::clicked, this, &ClassEditorWindow::openScores);
    connect(import, &QPushButton::clicked, this, &ClassEditorWindow::openImport);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
}

void ClassEditorWindow::rebuildSubjectBoxes()
{
    // The subject list can change between loads, so these controls are made anew each time.
    // Deleting a widget also takes it out of the layout. Both lists are cleared, since
    // m_teacherBoxes points to some of the widgets just deleted; on the first call there is
    // nothing to delete.
    qDeleteAll(m_subjectControls);
    m_subjectControls.clear();
    m_teacherBoxes.clear();
    // Labels above their boxes, one column per subject in subject order, then
    // the head teacher.
    int column = FixedCount;
    // Columns continue after the five fixed boxes: with three subjects the teachers take layout
    // columns 5, 6 and 7, and the head teacher takes 8.
    for (const Subject &subject : std::as_const(m_subjects)) {
        const LabelledBox added = addLabelledBox(m_editLayout, column, subject.name + QStringLiteral("a"),
                                                 subjectTeacherColumn(subject.name), subject.name);
        m_subjectControls << added.label << added.box;
        m_teacherBoxes << added.box;
        ++column;
    }
    const LabelledBox headTeacher = addLabelledBox(m_editLayout, column, QStringLiteral("班主任a"),
                                                   QStringLiteral("班主任"), QStringLiteral("班主任"));
    m_headTeacher = headTeacher.box;
    // The head teacher's label and box join the list as well, so the next rebuild removes them and
    // can place them after a different number of subjects.
    m_subjectControls << headTeacher.label << headTeacher.box;
}

void ClassEditorWindow::load()
{
    // A failure is reported but does not stop the load; the window goes on with the subjects the
    // session holds.
    if (Status s = m_ctx.session->loadSubjects(); !s)
        refuse(m_ctx, this, s);
    m_subjects = m_ctx.session->subjects();
    // This must come before any class is shown, because showCurrentClass relies on one teacher box
    // per subject.
    rebuildSubjectBoxes();
    fillSchoolList();
    // The find boxes return to the entry for all, in agreement with the full listing below.
    m_school->setEditText(allEntriesText());
    m_class->setEditText(allEntriesText());

    m_workingQuery = allClassesQuery();
    Listing listing;
    // When the query fails, an empty listing replaces the old one, so no rows from an earlier
    // state stay on screen.
    if (!listOrRefuse(m_ctx, this, m_workingQuery, &listing))
        listing = Listing{};
    // The count is taken before the listing is moved into the grid; afterwards its contents can't
    // be relied on.
    const int rows = listing.rows.rowCount();
    m_grid->show(std::move(listing));
    m_grid->setCaptionText(loadCaption(rows));
    m_grid->fitColumns();
    if (rows > 0)
        showCurrentClass();
    else
        clearClassBoxes();
    // Adding needs a click on new first, and export and surplus removal need a check that found
    // breaches.
    m_add->setEnabled(false);
    m_export->setEnabled(false);
    m_surplus->setEnabled(false);
}

void ClassEditorWindow::fillSchoolList()
{
    QStringList schools;
    if (Status s = schoolNames(m_ctx.session->db(), &schools); !s)
        refuse(m_ctx, this, s);
    // The entry for all schools comes first, and it remains available when reading the names
    // failed.
    refill(m_school, QStringList{allEntriesText()} + schools);
}

void ClassEditorWindow::showCurrentClass()
{
    // Without a current row the boxes keep their text.
    if (m_grid->currentRow() < 0)
        return;
    // Fields by position: 序号 0, 学校 … 参考人数 1-5, teachers 6 + i, 班主任 6 + N.
    for (int i = 0; i < FixedCount; ++i)
        m_fixedBoxes[i]->setText(m_grid->currentText(1 + i));
    // With three subjects the teachers come from grid columns 6, 7 and 8, and the head teacher
    // from 9.
    for (int i = 0; i < m_teacherBoxes.size(); ++i)
        m_teacherBoxes[i]->setText(m_grid->currentText(6 + i));
    m_headTeacher->setText(m_grid->currentText(6 + int(m_teacherBoxes.size())));
}

void ClassEditorWindow::clearClassBoxes()
{
    for (QLineEdit *box : std::as_const(m_fixedBoxes))
        box->clear();
    for (QLineEdit *box : std::as_const(m_teacherBoxes))
        box->clear();
    m_headTeacher->clear();
}

ClassInput ClassEditorWindow::boxTexts() const
{
    // The initialisers follow the member order of ClassInput. The empty braces are the teacher
    // list, which the loop then fills in subject order.
    ClassInput input{m_fixedBoxes[0]->text(), m_fixedBoxes[1]->text(), m_fixedBoxes[2]->text(),
                     m_fixedBoxes[3]->text(), m_fixedBoxes[4]->text(), {},
                     m_headTeacher->text()};
    for (QLineEdit *box : m_teacherBoxes)
        input.teachers << box->text();
    return input;
}

void ClassEditorWindow::find()
{
    const ListingQuery query = findClassesQuery(m_school->currentText(), m_class->currentText());
    Listing listing;
    // The remembered query changes only after a successful find, so after a failure the old
    // listing and its query still belong together.
    if (!listOrRefuse(m_ctx, this, query, &listing))
        return;
    m_workingQuery = query;
    showFound(m_grid, std::move(listing));
    showCurrentClass();
    // The boxes now show a stored class, so adding is off until the user starts a new one.
    m_add->setEnabled(false);
}

void ClassEditorWindow::newClass()
{
    // This only empties the boxes; nothing is stored until addClass runs.
    clearClassBoxes();
    m_add->setEnabled(true);
}

void ClassEditorWindow::addClass()
{
    const ClassInput input = boxTexts();
    if (hasEmptyRequiredField(input, int(m_subjects.size()))) {
        notify(m_ctx, this, emptyFieldMessage());
        return;
    }
    qint64 rowId = -1;
    // The qualification is needed because the member function of the same name hides the free
    // function that writes to the database.
    if (Status s = tessarin::addClass(m_ctx.session->db(), m_subjects, input, &rowId); !s) {
        refuse(m_ctx, this, s);
        return;
    }
    // The grid lists every class again with the new one as the current row.
    m_workingQuery = allClassesQuery();
    Listing listing;
    // The class is already stored at this point; a failed listing only leaves the grid as it was.
    if (!listOrRefuse(m_ctx, this, m_workingQuery, &listing))
        return;
    m_grid->show(std::move(listing));
    // The new row is found by its id, since its place depends on the order of the listing.
    m_grid->setCurrentRow(m_grid->rowOf(rowId));
    m_grid->fitColumns();
    showCurrentClass();
}

void ClassEditorWindow::modifyClass()
{
    // Without a current row there is nothing to modify, and nothing is said.
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    const ClassInput input = boxTexts();
    if (hasEmptyRequiredField(input, int(m_subjects.size()))) {
        notify(m_ctx, this, emptyFieldMessage());
        return;
    }
    Database &db = m_ctx.session->db();
    if (Status s = tessarin::modifyClass(db, m_subjects, m_grid->currentRowId(), input); !s) {
        refuse(m_ctx, this, s);
        return;
    }
    Listing stored;
    // The row is read back so that the grid shows the stored values and not the typed ones. It is
    // replaced in place, so a class stays visible even when it no longer matches the find or the
    // breach condition.
    if (listOrRefuse(m_ctx, this, classRowQuery(m_grid->currentRowId()), &stored) && !stored.rows.isEmpty())
        m_grid->replaceRow(row, stored.rows.row(0));
    // Reaching this point means the write succeeded, whether or not the row could be read back.
    notify(m_ctx, this, QStringLiteral("修改成功！"));
}

void ClassEditorWindow::deleteClass()
{
    if (m_grid->workingRowCount() == 0)
        return;
    Database &db = m_ctx.session->db();
    // The id is taken before the grid is filled again, because the row's position may change with
    // the new listing.
    const qint64 current = m_grid->currentRowId();
    bool deleted = false;
    // Answering no, or having no current row, skips only the delete; the renumbering and the new
    // listing below still run.
    if (confirmDelete(m_ctx, this) && current >= 0) {
        if (Status s = tessarin::deleteClass(db, current); !s) {
            refuse(m_ctx, this, s);
            return;
        }
        deleted = true;
        clearClassBoxes();
        // After a delete the boxes are empty as after new, so a class can be entered and added at
        // once.
        m_add->setEnabled(true);
    }
    // Every class of every school is renumbered, whatever the listing shows.
    if (Status s = renumberClasses(db); !s)
        refuse(m_ctx, this, s);
    Listing listing;
    // Running the remembered query keeps the user's selection: after a find for one school, only
    // that school's classes are listed again.
    if (!listOrRefuse(m_ctx, this, m_workingQuery, &listing))
        return;
    m_grid->show(std::move(listing));
    // The boxes keep the class that stayed; after a delete no row is current
    // until the user picks one, so modify cannot write the cleared boxes
    // over a class nobody chose.
    if (deleted)
        m_grid->clearCurrentRow();
    else
        m_grid->setCurrentRow(m_grid->rowOf(current));
    m_grid->fitColumns();
}

void ClassEditorWindow::validateHeadCounts()
{
    Database &db = m_ctx.session->db();
    RecordSet scores;
    // One row is enough to tell whether scores exist. Without this test a recount would set every
    // class's actual count to missing, which breaks no rule, and the check could report success
    // with nothing to compare.
    if (Status s = db.query(QStringLiteral("SELECT 1 FROM Fszb LIMIT 1"), {}, &scores); !s) {
        refuse(m_ctx, this, s);
        return;
    }
    if (scores.isEmpty()) {
        const QString text = DialogService::joinLines(
            {QStringLiteral("没有任何分数，无法得到实际参考人数！"), QStringLiteral("现在要导入分数吗！")});
        if (m_ctx.dialogs->show(this, {text, DialogService::Icon::Warning, QStringLiteral("温馨提示"),
                                       DialogService::Buttons::YesNo}) == DialogService::Answer::Yes)
            openScores();
        return;
    }
    // The recount must come before the breach query, which compares the stored 参考人数 of each class.
    if (Status s = recountActualCounts(db); !s) {
        refuse(m_ctx, this, s);
        return;
    }
    const ListingQuery query = breachingClassesQuery();
    Listing listing;
    if (!listOrRefuse(m_ctx, this, query, &listing))
        return;
    const int breaches = listing.rows.rowCount();
    if (breaches == 0) {
        m_ctx.dialogs->show(this, {QStringLiteral("恭喜你！人数逻辑关系正确！可以行统计分析了。"),
                                   DialogService::Icon::Information, QStringLiteral("验证结果提示"),
                                   DialogService::Buttons::Ok});
        // Loading everything again brings the new counts into the grid and also disables export
        // and surplus removal.
        load();
        return;
    }
    // With the breach query remembered, a later delete lists the breaches again, and a class
    // corrected in the meantime drops out. For example, 学生基数 50, 参评人数 48 and 参考人数 49 is listed;
    // raising 参评人数 to 49 resolves it.
    m_workingQuery = query;
    m_grid->show(std::move(listing));
    m_grid->setCaptionText(QStringLiteral("人数不符合逻辑的记录共有：%1 条！").arg(breaches));
    m_grid->fitColumns();
    // The boxes follow the first listed class, so that a modify writes the
    // class the boxes show.
    showCurrentClass();
    const QString text = DialogService::joinLines({
        QStringLiteral("有 %1 个班的人数逻辑关系不正确，").arg(breaches),
        QStringLiteral("正确的关系应该是："),
        QStringLiteral("学生基数>=参评人数>=参考人数，"),
        QStringLiteral("1：你可以在当前窗口中修改学生基数或参评人数，"),
        QStringLiteral("2：也可以在分数总表中删除参考名单。"),
        QStringLiteral("在分数录入窗口中按学校、班级和排序条件"),
        QStringLiteral("查找对应班级学生，然后删除。"),
        QStringLiteral("请确定后点击下面：[ 删除多余参考名单 ] 按钮进入操作。"),
    });
    m_ctx.dialogs->show(
        this, {text, DialogService::Icon::Warning, QStringLiteral("验证结果提示"), DialogService::Buttons::Ok});
    // These two buttons are enabled only here and stay so until the next load, even when a find
    // lists other classes.
    m_export->setEnabled(true);
    m_surplus->setEnabled(true);
}

void ClassEditorWindow::openScores()
{
    closeAndOpen(this, m_ctx, windows::openScoreEditor);
}

void ClassEditorWindow::openImport()
{
    // The import window needs to know its target, while closeAndOpen passes only the context, so
    // the lambda adds the target.
    closeAndOpen(this, m_ctx, [](const AppContext &ctx) { windows::openImport(ctx, windows::ImportTarget::Classes); });
}

void ClassEditorWindow::onDatabaseReplaced()
{
    Session *session = m_ctx.session;
    // Whether the session is open is tested first, so db() is not called on a closed one. Without
    // the class table there is nothing to edit, and the window closes.
    if (!session->isOpen() || !session->db().tableExists(QStringLiteral("Bjxxb"))) {
        close();
        return;
    }
    // The new database may have other subjects, so the whole window is loaded again, including the
    // teacher boxes.
    load();
}

namespace windows {

void openClassEditor(const AppContext &ctx)
{
    // The name passed here is the same one the constructor sets as the object name; the two must
    // stay equal for a window to be recognised by it.
    editor::openEditor(ctx, QStringLiteral("Form3"),
                       [](const AppContext &c) -> QWidget * { return new ClassEditorWindow(c); });
}

} // namespace windows
} // namespace tessarin
