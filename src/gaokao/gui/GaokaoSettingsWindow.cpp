/*
 * Lets the user edit an exam's 选科 mode, the kind of each subject, the 赋分 grades and the score
 * lines, and import or infer the students' choices. load() fills the controls from the database,
 * and edits live only in the controls until save() parses them, stores them as one GaokaoSetup and
 * calls load() again. Importing and inferring write to the database at once, without save(), and
 * then refresh the table of combinations. The rows of the subject table follow m_subjects, which
 * ties the kinds read from the screen to their subjects by position.
 */
#include "gaokao/gui/GaokaoSettingsWindow.h"

#include "gaokao/GaokaoSetup.h"
#include "gaokao/Selections.h"
#include "gaokao/gui/GaokaoWindows.h"
#include "store/Session.h"
#include "ui/DialogService.h"
#include "ui/EditorSupport.h"
#include "ui/FollowSession.h"
#include "ui/WindowPlacement.h"
#include "ui/Windows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tessarin {

using namespace editor;

namespace {

// Used both as the window's object name and in openGaokaoSettings() to find a window already open,
// so both places must keep using this constant.
const QString kWindowName = QStringLiteral("frmXkSettings");
const QString kWorkbookFilter = QStringLiteral("Excel 工作簿 (*.xls;*.xlsx)|*.xls;*.xlsx");

QTableWidget *table(QWidget *parent, const char *name, const QStringList &headers)
{
    auto *grid = new QTableWidget(0, int(headers.size()), parent);
    grid->setObjectName(QLatin1String(name));
    grid->setHorizontalHeaderLabels(headers);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->setVisible(false);
    return grid;
}

// The row must exist already, as setItem() does nothing outside the table's range. The grid owns
// the new items and deletes those they replace.
void setRow(QTableWidget *grid, int row, const QStringList &values, bool editable = true)
{
    for (int c = 0; c < values.size(); ++c) {
        auto *item = new QTableWidgetItem(values[c]);
        if (!editable)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        grid->setItem(row, c, item);
    }
}

QList<QStringList> rowsOf(const QTableWidget *grid)
{
    QList<QStringList> rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList row;
        // A cell that was never filled has no item and is read as empty text, so each row has one
        // value per column.
        for (int c = 0; c < grid->columnCount(); ++c)
            row << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        rows << row;
    }
    return rows;
}

// Ten significant digits without trailing zeros: 4855 gives 485.5 and 4850 gives 485.
QString tenthsText(qint64 tenths)
{
    return QString::number(double(tenths) / 10, 'g', 10);
}

// The kinds a subject's box offers in each mode. With GaokaoMode::Off only the compulsory kind is
// left.
QStringList kindsOfMode(GaokaoMode mode)
{
    switch (mode) {
    case GaokaoMode::FirstAndSecond:
        return {compulsoryKind(), firstKind(), secondKind()};
    case GaokaoMode::Elective:
        return {compulsoryKind(), electiveKind()};
    case GaokaoMode::Off:
        break;
    }
    return {compulsoryKind()};
}

// The preset `grades` are exactly, or empty.
QString presetOf(const QList<GradeRule> &grades)
{
    for (const QString &name : gradePresetNames()) {
        // The dereference relies on gradePreset() knowing each name that gradePresetNames() lists.
        const QList<GradeRule> preset = *gradePreset(name);
        // The sizes are compared first because std::equal is given no end for `grades` and would
        // read past it if the preset were longer.
        const bool same = preset.size() == grades.size() &&
                          std::equal(preset.cbegin(), preset.cend(), grades.cbegin(), [](const auto &a, const auto &b) {
                              return a.grade == b.grade && a.percentHundredths == b.percentHundredths &&
                                     a.upper == b.upper && a.lower == b.lower;
                          });
        if (same)
            return name;
    }
    return {};
}

void deleteCurrentRow(QTableWidget *grid)
{
    // currentRow() is -1 while no cell is current, and then nothing is removed.
    if (grid->currentRow() >= 0)
        grid->removeRow(grid->currentRow());
}

} // namespace

// The controls are built before the session is followed, because load() writes into them.
GaokaoSettingsWindow::GaokaoSettingsWindow(const AppContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_ctx(ctx)
{
    setObjectName(kWindowName);
    setWindowTitle(QStringLiteral("新高考选科设置"));
    centreWhenFirstShown(this);
    buildControls();
    followSession(this, m_ctx.session, [this] { load(); });
}

void GaokaoSettingsWindow::buildControls()
{
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("cboMode"));
    // Each entry carries its GaokaoMode as item data, which mode() and load() use, so the entries
    // can be reordered or renamed freely.
    m_mode->addItem(QStringLiteral("不分科"), int(GaokaoMode::Off));
    m_mode->addItem(QStringLiteral("3+1+2"), int(GaokaoMode::FirstAndSecond));
    m_mode->addItem(QStringLiteral("3+3"), int(GaokaoMode::Elective));
    auto *note = label(this, QStringLiteral("lblNote"),
                       QStringLiteral("赋分方案请对照本省现行的文件核对，可以直接修改下表。设置好后先“保存设置”，"
                                      "再导入或推定学生的选科。"));
    note->setWordWrap(true);
    auto *save = button(this, "cmdSave", QStringLiteral("保存设置"));
    auto *exit = button(this, "cmdExit", QStringLiteral("退 出"));

    auto *top = new QHBoxLayout;
    top->addWidget(label(this, QStringLiteral("Label1"), QStringLiteral("选科模式：")));
    top->addWidget(m_mode);
    top->addWidget(note, 1);
    auto *middle = new QHBoxLayout;
    middle->addWidget(buildSubjects(), 2);
    middle->addWidget(buildGrades(), 3);
    auto *lower = new QHBoxLayout;
    lower->addWidget(buildLines(), 1);
    lower->addWidget(buildSelections(), 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 3);
    layout->addLayout(lower, 2);
    layout->addLayout(buttons);
    resize(960, 680);

    // Connected only after the entries are added and the tables exist: the first addItem() already
    // changes the current index, and onModeChanged() would then use tables not yet built.
    connect(m_mode, &QComboBox::currentIndexChanged, this, &GaokaoSettingsWindow::onModeChanged);
    connect(save, &QPushButton::clicked, this, &GaokaoSettingsWindow::save);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
}

// This frame is not put in m_gaokaoOnly: fillKindBoxes() disables the boxes one by one, so the
// subjects stay readable with 不分科.
QWidget *GaokaoSettingsWindow::buildSubjects()
{
    auto *box = frame(this, "Frame1", QStringLiteral("各科类别"));
    m_kinds = table(box, "grdSubjects", {QStringLiteral("科目"), QStringLiteral("类别")});
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(m_kinds);
    return box;
}

QWidget *GaokaoSettingsWindow::buildGrades()
{
    auto *box = frame(this, "Frame2", QStringLiteral("赋分等级（从最高等级起）"));
    m_preset = new QComboBox(box);
    m_preset->setObjectName(QStringLiteral("cboPreset"));
    m_preset->addItems(gradePresetNames());
    auto *apply = button(box, "cmdApplyPreset", QStringLiteral("套用方案"));
    auto *add = button(box, "cmdAddGrade", QStringLiteral("添加等级"));
    auto *remove = button(box, "cmdDeleteGrade", QStringLiteral("删除等级"));
    m_grades = table(
        box, "grdGrades",
        {QStringLiteral("等级"), QStringLiteral("比例(%)"), QStringLiteral("赋分上限"), QStringLiteral("赋分下限")});
    auto *row = new QHBoxLayout;
    row->addWidget(label(box, QStringLiteral("Label2"), QStringLiteral("方案：")));
    row->addWidget(m_preset);
    row->addWidget(apply);
    row->addStretch(1);
    row->addWidget(add);
    row->addWidget(remove);
    auto *layout = new QVBoxLayout(box);
    layout->addLayout(row);
    layout->addWidget(m_grades);
    // Frames in m_gaokaoOnly are enabled only while the mode is not Off; load() and
    // onModeChanged() both see to that.
    m_gaokaoOnly << box;

    connect(apply, &QPushButton::clicked, this, &GaokaoSettingsWindow::applyPreset);
    connect(add, &QPushButton::clicked, this, [this] {
        m_grades->insertRow(m_grades->rowCount());
        // insertRow() creates no items, so empty ones are set before the cursor is put in the 等级
        // column.
        setRow(m_grades, m_grades->rowCount() - 1, {QString(), QString(), QString(), QString()});
        m_grades->setCurrentCell(m_grades->rowCount() - 1, 0);
    });
    connect(remove, &QPushButton::clicked, this, [this] { deleteCurrentRow(m_grades); });
    return box;
}

QWidget *GaokaoSettingsWindow::buildLines()
{
    auto *box = frame(this, "Frame3", QStringLiteral("各类别分数线"));
    m_lines = table(box, "grdLines", {QStringLiteral("类别"), QStringLiteral("线名"), QStringLiteral("分数")});
    auto *add = button(box, "cmdAddLine", QStringLiteral("添加分数线"));
    auto *remove = button(box, "cmdDeleteLine", QStringLiteral("删除分数线"));
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(add);
    row->addWidget(remove);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(m_lines);
    layout->addLayout(row);
    m_gaokaoOnly << box;

    connect(add, &QPushButton::clicked, this, [this] {
        // The 类别 come from the mode and kinds on screen, saved or not, so a line can be added
        // right after changing them.
        GaokaoSettings shown;
        shown.mode = mode();
        shown.subjects = m_subjects;
        shown.kinds = kinds();
        m_lines->insertRow(m_lines->rowCount());
        // value(0) gives an empty text when there is no 类别, where indexing would fail.
        setRow(m_lines, m_lines->rowCount() - 1, {shown.categories().value(0), QString(), QString()});
        // The 类别 is filled in already, so the cursor starts at 线名.
        m_lines->setCurrentCell(m_lines->rowCount() - 1, 1);
    });
    connect(remove, &QPushButton::clicked, this, [this] { deleteCurrentRow(m_lines); });
    return box;
}

QWidget *GaokaoSettingsWindow::buildSelections()
{
    auto *box = frame(this, "Frame4", QStringLiteral("学生选科"));
    auto *import = button(box, "cmdImportSelections", QStringLiteral("导入选科…"));
    import->setToolTip(
        QStringLiteral("导入有“考号”和“选科”（或选科组合、组合、选考科目）两列的工作表，替换全部选科记录"));
    auto *infer = button(box, "cmdInferSelections", QStringLiteral("按成绩推定选科"));
    infer->setToolTip(QStringLiteral("为没有选科记录的学生，按有成绩的科目推定选科"));
    m_combinations =
        table(box, "grdCombinations", {QStringLiteral("类别"), QStringLiteral("组合"), QStringLiteral("人数")});
    // The counts are results read from Xkb, so the table takes no input.
    m_combinations->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_selections = label(box, QStringLiteral("lblSelections"), QString());
    m_selections->setWordWrap(true);
    auto *row = new QHBoxLayout;
    row->addWidget(import);
    row->addWidget(infer);
    row->addStretch(1);
    auto *layout = new QVBoxLayout(box);
    layout->addLayout(row);
    layout->addWidget(m_combinations);
    layout->addWidget(m_selections);
    m_gaokaoOnly << box;

    connect(import, &QPushButton::clicked, this, &GaokaoSettingsWindow::importSelectionSheet);
    connect(infer, &QPushButton::clicked, this, &GaokaoSettingsWindow::inferSelectionsFromScores);
    return box;
}

GaokaoMode GaokaoSettingsWindow::mode() const
{
    return GaokaoMode(m_mode->currentData().toInt());
}

// Replaces everything on screen with the stored state, so unsaved edits are lost. The order
// matters: m_subjects and the mode box are set first, since fillKindBoxes() reads both.
void GaokaoSettingsWindow::load()
{
    GaokaoSettings settings;
    if (Status s = loadGaokaoSettings(m_ctx.session->db(), &settings); !s)
        refuse(m_ctx, this, s);
    m_subjects = settings.subjects;
    {
        // Without the blocker, setting the mode would run onModeChanged(), which could replace
        // kinds and grades on the basis of what the window showed before.
        const QSignalBlocker quiet(m_mode);
        m_mode->setCurrentIndex(m_mode->findData(int(settings.mode)));
    }
    fillKindBoxes(settings.kinds);
    QList<GradeRule> grades = settings.grades;
    // A 新高考 exam without stored grades is shown its mode's usual preset, which is not stored until
    // the user saves.
    if (grades.isEmpty() && settings.mode != GaokaoMode::Off)
        grades = *gradePreset(usualGradePreset(settings.mode));
    showGrades(grades);
    // The preset box names the preset the table matches; for an edited table it keeps its last
    // entry.
    if (const QString preset = presetOf(grades); !preset.isEmpty())
        m_preset->setCurrentText(preset);
    showLines(settings.lines);
    showCombinations();
    for (QWidget *w : std::as_const(m_gaokaoOnly))
        w->setEnabled(settings.mode != GaokaoMode::Off);
}

// Adapts the unsaved controls to the newly chosen mode. The kinds are read before fillKindBoxes()
// runs, because the boxes still hold the former mode's entries until then.
void GaokaoSettingsWindow::onModeChanged()
{
    const GaokaoMode now = mode();
    QStringList current = kinds();
    // Kinds of another mode, or none yet: the usual subjects of this one.
    const QStringList allowed = kindsOfMode(now);
    // Coming from 不分科, all kinds are compulsory: each is allowed in 3+1+2, but the count equals
    // the size, so the usual kinds are used. Going from 3+1+2 to 3+3, a 首选 subject's kind is not
    // allowed, with the same result.
    const bool fits =
        std::all_of(current.cbegin(), current.cend(), [&](const QString &k) { return allowed.contains(k); }) &&
        (now == GaokaoMode::Off || current.count(compulsoryKind()) < current.size());
    fillKindBoxes(fits ? current : usualSubjectKinds(m_subjects, now));
    // A grade table left empty or as a preset takes the mode's usual preset;
    // one the office has edited stays.
    QList<GradeRule> shown;
    // Changing a single percentage is enough to make presetOf() return nothing, and the table is
    // then kept. Rows that do not parse are kept too, so half-finished input survives a change of
    // mode.
    const bool asPreset =
        m_grades->rowCount() == 0 || (parseGradeRows(rowsOf(m_grades), &shown).ok() && !presetOf(shown).isEmpty());
    if (now != GaokaoMode::Off && asPreset) {
        // The name is set first because applyPreset() takes the preset from this box.
        m_preset->setCurrentText(usualGradePreset(now));
        applyPreset();
    }
    for (QWidget *w : std::as_const(m_gaokaoOnly))
        w->setEnabled(now != GaokaoMode::Off);
}

// Gives each subject a box with the current mode's kinds and selects the matching entry of
// `kinds`, which has to be in the order of m_subjects.
void GaokaoSettingsWindow::fillKindBoxes(const QStringList &kinds)
{
    const QStringList allowed = kindsOfMode(mode());
    m_kinds->setRowCount(int(m_subjects.size()));
    for (int r = 0; r < m_subjects.size(); ++r) {
        const QString name = QStringLiteral("cboKind") + m_subjects[r].name;
        // A row keeps its box while it shows the same subject: a replaced box
        // would only be deleted later.
        auto *box = qobject_cast<QComboBox *>(m_kinds->cellWidget(r, 1));
        // The object name contains the subject, so a box left in this row by another subject is
        // recognised and replaced.
        if (!box || box->objectName() != name) {
            setRow(m_kinds, r, {m_subjects[r].name, QString()}, false);
            box = new QComboBox(m_kinds);
            box->setObjectName(name);
            m_kinds->setCellWidget(r, 1, box);
        }
        // Clearing also drops the selection, so a caller that wants to keep the shown kinds must
        // have read them with kinds() beforehand.
        box->clear();
        box->addItems(allowed);
        // A kind the mode does not offer, or one missing because the list is too short, becomes
        // the compulsory kind.
        box->setCurrentText(allowed.contains(kinds.value(r)) ? kinds.value(r) : compulsoryKind());
        box->setEnabled(mode() != GaokaoMode::Off);
    }
}

// One kind per row, in the order of m_subjects; a row without a box counts as compulsory, so the
// positions never shift.
QStringList GaokaoSettingsWindow::kinds() const
{
    QStringList out;
    for (int r = 0; r < m_kinds->rowCount(); ++r) {
        const auto *box = qobject_cast<QComboBox *>(m_kinds->cellWidget(r, 1));
        out << (box ? box->currentText() : compulsoryKind());
    }
    return out;
}

void GaokaoSettingsWindow::showGrades(const QList<GradeRule> &grades)
{
    m_grades->setRowCount(int(grades.size()));
    for (int r = 0; r < grades.size(); ++r) {
        const GradeRule &g = grades[r];
        // Percentages are held in hundredths: 1550 is shown as 15.5 and 1500 as 15.
        setRow(m_grades, r,
               {g.grade, QString::number(g.percentHundredths / 100.0, 'g', 10), QString::number(g.upper),
                QString::number(g.lower)});
    }
}

void GaokaoSettingsWindow::applyPreset()
{
    // A name without a preset leaves the table as it is.
    if (const std::optional<QList<GradeRule>> preset = gradePreset(m_preset->currentText()))
        showGrades(*preset);
}

void GaokaoSettingsWindow::showLines(const QList<CategoryLine> &lines)
{
    m_lines->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r)
        setRow(m_lines, r, {lines[r].category, lines[r].name, tenthsText(lines[r].tenths)});
}

// Reads the counts per 组合 afresh, so it is called after anything that changes Xkb. When reading
// fails, the table and the text below it keep their former content.
void GaokaoSettingsWindow::showCombinations()
{
    QList<CombinationCount> counts;
    if (Status s = countCombinations(m_ctx.session->db(), &counts); !s) {
        refuse(m_ctx, this, s);
        return;
    }
    m_combinations->setRowCount(int(counts.size()));
    int students = 0;
    for (int r = 0; r < counts.size(); ++r) {
        setRow(m_combinations, r, {counts[r].category, counts[r].combination, QString::number(counts[r].students)},
               false);
        students += counts[r].students;
    }
    // The total is the sum over the rows shown; without students the text says that there are no
    // records yet.
    m_selections->setText(students
                              ? QStringLiteral("共有%1名学生有选科记录，%2种组合。").arg(students).arg(counts.size())
                              : QStringLiteral("还没有学生的选科记录。"));
}

// Parses everything before writing, so a refused grade or line leaves the database unchanged and
// the user's input on screen.
void GaokaoSettingsWindow::save()
{
    GaokaoSetup setup;
    setup.mode = mode();
    setup.kinds = kinds();
    // With 不分科 the grade and line tables are not read, so faulty rows there cannot stop the
    // change. The question is asked only if the exam in the database is a 新高考 exam at present,
    // because only then are there results to lose; any answer but yes ends here.
    if (setup.mode != GaokaoMode::Off) {
        if (Status s = parseGradeRows(rowsOf(m_grades), &setup.grades); !s) {
            refuse(m_ctx, this, s);
            return;
        }
        if (Status s = parseLineRows(rowsOf(m_lines), &setup.lines); !s) {
            refuse(m_ctx, this, s);
            return;
        }
    } else if (isGaokaoExam(m_ctx.session->db()) &&
               m_ctx.dialogs->show(this, {QStringLiteral("改为不分科后，新高考的分析结果将被删除（选科记录、赋分等级和"
                                                         "分数线保留）。要继续吗？"),
                                          DialogService::Icon::Question, QStringLiteral("提示！"),
                                          DialogService::Buttons::YesNo}) != DialogService::Answer::Yes) {
        return;
    }
    if (Status s = saveGaokaoSetup(m_ctx.session->db(), setup); !s) {
        refuse(m_ctx, this, s);
        return;
    }
    notify(m_ctx, this,
           setup.mode == GaokaoMode::Off
               ? QStringLiteral("已取消选科设置（不分科）。")
               : QStringLiteral("新高考选科设置已保存！请核对赋分等级是否符合本省现行规定。"));
    // Reloading shows the values as stored and sets the enabled state of the frames from the saved
    // mode.
    load();
}

void GaokaoSettingsWindow::importSelectionSheet()
{
    const QString path =
        m_ctx.dialogs->openFile(this, {QStringLiteral("选择学生选科工作簿"), QString(), kWorkbookFilter});
    // No file was chosen, so the window stays as it is without a message.
    if (path.isEmpty())
        return;
    int written = 0;
    // On a refusal the table need not be refreshed, since the import replaces Xkb in one
    // transaction.
    if (Status s = importSelections(m_ctx.session->db(), path, QString(), &written); !s) {
        refuse(m_ctx, this, s);
        return;
    }
    showCombinations();
    notify(m_ctx, this, QStringLiteral("选科导入完毕，共%1名学生。").arg(written));
}

// Works from the settings in the database, not from those on screen, which is why the note at the
// top asks the user to save first.
void GaokaoSettingsWindow::inferSelectionsFromScores()
{
    QString message;
    if (Status s = inferSelections(m_ctx.session->db(), &message); !s) {
        refuse(m_ctx, this, s);
        return;
    }
    showCombinations();
    notify(m_ctx, this, message);
}

namespace windows {

// Opens the window, or brings forward the one already open. The connection must be open before the
// subjects are loaded, and without subjects the user is sent to the subject setup, as there would
// be nothing to assign kinds to.
void openGaokaoSettings(const AppContext &ctx)
{
    if (raiseOpen(kWindowName))
        return;
    if (Status s = ctx.session->openConnection(); !s) {
        editor::refuse(ctx, nullptr, s);
        return;
    }
    // The status is dropped because the check that follows decides: whatever the cause, an empty
    // list leads to the subject setup.
    if (ctx.session->subjects().isEmpty())
        (void)ctx.session->loadSubjects();
    if (ctx.session->subjects().isEmpty()) {
        askOpenSubjectSetup(ctx, nullptr);
        return;
    }
    showTracked(new GaokaoSettingsWindow(ctx));
}

} // namespace windows
} // namespace tessarin
