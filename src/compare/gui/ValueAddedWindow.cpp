/*
 * Lets the user run a value-added evaluation against an earlier exam and browse its stored results
 * in four tabs. The run goes to ValueAddedRunner, whose step and finished signals lead back to
 * onStep() and onFinished(); meanwhile setRunning() disables this window's other controls and the
 * other windows, because the run's thread has the database connection to itself. The tables are
 * read from the database by showTables(), which every change of filter or tab ends in. Filters are
 * refilled with their signals blocked, so whoever calls fillFilters() must have the tables read
 * afterwards.
 */
#include "compare/gui/ValueAddedWindow.h"

#include "compare/ExamArchive.h"
#include "compare/ValueAddedEvaluation.h"
#include "compare/gui/ExamChoiceBox.h"
#include "compare/gui/KeyChoiceBox.h"
#include "compare/gui/ValueAddedChartKinds.h"
#include "compare/gui/ValueAddedRunner.h"
#include "exchange/gui/GridExportAction.h"
#include "query/ChartData.h"
#include "store/Session.h"
#include "ui/DataGrid.h"
#include "ui/DialogService.h"
#include "ui/EditorSupport.h"
#include "ui/GridColumnsView.h"
#include "ui/OtherWindowsDisabled.h"
#include "ui/RecordSetModel.h"
#include "ui/WindowPlacement.h"
#include "ui/Windows.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tessarin {

using namespace editor;

namespace {

// Serves as the object name and as the name openValueAdded() looks for to find a window already
// open.
const QString kWindowName = QStringLiteral("frmValueAdded");
// Shown in the filters and also passed on as a filter value, so code here recognises it by its
// text.
const QString kAll = QStringLiteral("全部");

// The tabs in the order the window shows them.
constexpr ValueAddedView kTabViews[] = {ValueAddedView::Units, ValueAddedView::Students, ValueAddedView::Transitions,
                                        ValueAddedView::Models};

// Indexed by the enumerator's number, not by the tab's position; kTabViews translates between the
// two.
QString viewName(ValueAddedView view)
{
    return valueAddedViewNames().value(int(view));
}

// The levels a tab can be narrowed to; none for the students.
QStringList levelsOf(ValueAddedView view)
{
    switch (view) {
    case ValueAddedView::Units:
    case ValueAddedView::Models:
        return {kAll, QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("教师")};
    case ValueAddedView::Transitions:
        return {kAll, QStringLiteral("全片"), QStringLiteral("学校"), QStringLiteral("班级")};
    case ValueAddedView::Students:
        break;
    }
    return {};
}

// The minimum shown is the one stored with the evaluation, which may differ from what txtMinimum
// holds now.
QString recordText(const ValueAddedRecord &record)
{
    return QStringLiteral("本次评价：上次考试“%1”（%2），按%3匹配，单位至少 %4 人才评价，评价于 %5")
        .arg(record.earlierName, record.earlierFile, record.key)
        .arg(record.minimum)
        .arg(record.time.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
}

} // namespace

// The controls must exist before anything is loaded into them. onTabChanged() is called by hand
// because the tabs were added before their signal was connected, and without it cboLevel would
// stay empty.
ValueAddedWindow::ValueAddedWindow(const AppContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_ctx(ctx)
    , m_runner(new ValueAddedRunner(this))
{
    setObjectName(kWindowName);
    setWindowTitle(QStringLiteral("增值评价"));
    buildControls();
    centreWhenFirstShown(this, CentreOn::MainWindowOrScreen);
    connect(m_ctx.session, &Session::databaseReplaced, this, &ValueAddedWindow::onDatabaseReplaced);
    connect(m_runner, &ValueAddedRunner::step, this, &ValueAddedWindow::onStep);
    connect(m_runner, &ValueAddedRunner::finished, this, &ValueAddedWindow::onFinished);
    loadArchives();
    fillFilters();
    onTabChanged();
    showRecord();
}

// Defined here, where OtherWindowsDisabled is a complete type; the header only declares it, and
// the unique_ptr needs the full type to delete it.
ValueAddedWindow::~ValueAddedWindow() = default;

// The reference belongs to the tab's model, so its contents change with the next showTables(). A
// view without a tab falls back to the first tab's rows.
const RecordSet &ValueAddedWindow::shownRows(ValueAddedView view) const
{
    for (int tab = 0; tab < int(std::size(kTabViews)); ++tab) {
        if (kTabViews[tab] == view)
            return m_models[tab]->recordSet();
    }
    return m_models[0]->recordSet();
}

bool ValueAddedWindow::isRunning() const
{
    return m_runner->isRunning();
}

void ValueAddedWindow::buildControls()
{
    QWidget *choice = buildChoice();
    m_record = label(this, QStringLiteral("lblRecord"), QString());
    // The text is fixed; showRecord() decides whether the label is visible.
    m_outOfDate = label(this, QStringLiteral("lblOutOfDate"), valueAddedOutOfDateMessage());
    m_outOfDate->setStyleSheet(QStringLiteral("color: #c00000"));
    m_outOfDate->setWordWrap(true);
    QWidget *filters = buildFilters();

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabResults"));
    // Tabs, m_models and m_grids are filled in step, so one index serves all of them and
    // kTabViews. The object name takes the plain view name, while the tab's caption later gains a
    // row count.
    for (ValueAddedView view : kTabViews) {
        auto *model = new RecordSetModel(this);
        QTableView *grid = createDataGrid(m_tabs, model);
        grid->setObjectName(QStringLiteral("grid") + viewName(view));
        m_tabs->addTab(grid, viewName(view));
        m_models << model;
        m_grids << grid;
    }

    auto *exportButton = button(this, "cmdExport", QStringLiteral("导出到Excel"));
    exportButton->setToolTip(QStringLiteral("将当前页显示的表导出到Excel"));
    auto *charts = button(this, "cmdCharts", QStringLiteral("图表分析"));
    auto *exit = button(this, "cmdExit", QStringLiteral("退 出"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(exportButton);
    buttons->addWidget(charts);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(choice);
    layout->addWidget(m_record);
    layout->addWidget(m_outOfDate);
    layout->addWidget(filters);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    resize(1000, 660);
    // cmdStop is left out since setRunning() gives it the opposite state. 退出 is disabled during a
    // run, but the window's own close button still works and is handled by closeEvent().
    m_idleOnly << filters << m_tabs << exportButton << charts << exit;

    // Connected after the tabs are added: the first addTab() already changes the current index,
    // and onTabChanged() would then run before all tabs are there.
    connect(m_tabs, &QTabWidget::currentChanged, this, &ValueAddedWindow::onTabChanged);
    connect(exportButton, &QPushButton::clicked, this, &ValueAddedWindow::exportTab);
    charts->setToolTip(QStringLiteral("在图表窗口中画当前页的图：单位页为增值排序图，学生和模型页为入口–出口散点图，"
                                      "转移页为等级转移表"));
    connect(charts, &QPushButton::clicked, this, &ValueAddedWindow::openChart);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
}

QWidget *ValueAddedWindow::buildChoice()
{
    auto *choice = frame(this, "Frame1", QStringLiteral("评价设置"));
    m_exam = new QComboBox(choice);
    m_exam->setObjectName(QStringLiteral("cmbExam"));
    m_exam->setMinimumContentsLength(24);
    auto *browseButton = button(choice, "cmdBrowse", QStringLiteral("浏览…"));
    browseButton->setToolTip(QStringLiteral("选择用“数据库备份”保存的文件"));
    m_key = keyChoiceBox(choice);
    m_minimum = textBox(choice, QStringLiteral("txtMinimum"));
    m_minimum->setText(QString::number(kDefaultValueAddedMinimum));
    m_minimum->setToolTip(QStringLiteral("匹配人数少于此数的单位不评价（人数不足）"));
    m_evaluate = button(choice, "cmdEvaluate", QStringLiteral("开始评价"));
    m_stop = button(choice, "cmdStop", QStringLiteral("停 止"));
    m_stop->setEnabled(false);
    m_bar = new QProgressBar(choice);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setVisible(false);
    m_progress = label(choice, QStringLiteral("lblProgress"), QString());
    auto *grid = new QGridLayout(choice);
    grid->addWidget(label(choice, QStringLiteral("Label1"), QStringLiteral("上次考试：")), 0, 0);
    grid->addWidget(m_exam, 0, 1, 1, 3);
    grid->addWidget(browseButton, 0, 4);
    grid->addWidget(label(choice, QStringLiteral("Label2"), QStringLiteral("匹配学生：")), 1, 0);
    grid->addWidget(m_key, 1, 1);
    grid->addWidget(label(choice, QStringLiteral("Label3"), QStringLiteral("最少人数：")), 1, 2);
    grid->addWidget(m_minimum, 1, 3);
    grid->addWidget(m_evaluate, 1, 4);
    grid->addWidget(m_bar, 2, 0, 1, 4);
    grid->addWidget(m_stop, 2, 4);
    grid->addWidget(m_progress, 3, 0, 1, 5);
    m_idleOnly << m_exam << browseButton << m_key << m_minimum << m_evaluate;

    connect(browseButton, &QPushButton::clicked, this, &ValueAddedWindow::browse);
    connect(m_evaluate, &QPushButton::clicked, this, &ValueAddedWindow::runEvaluation);
    // This only raises a flag for the run's thread. The controls stay disabled until the run has
    // ended and onFinished() clears the text.
    connect(m_stop, &QPushButton::clicked, this, [this] {
        m_runner->requestStop();
        m_progress->setText(QStringLiteral("正在停止…"));
    });
    return choice;
}

QWidget *ValueAddedWindow::buildFilters()
{
    auto *filters = new QWidget(this);
    filters->setObjectName(QStringLiteral("Frame2"));
    m_subject = new QComboBox(filters);
    m_subject->setObjectName(QStringLiteral("cboSubject"));
    m_level = new QComboBox(filters);
    m_level->setObjectName(QStringLiteral("cboLevel"));
    m_school = new QComboBox(filters);
    m_school->setObjectName(QStringLiteral("cboSchool"));
    m_school->setMinimumContentsLength(10);
    auto *row = new QHBoxLayout(filters);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label(filters, QStringLiteral("Label4"), QStringLiteral("科目：")));
    row->addWidget(m_subject);
    row->addWidget(label(filters, QStringLiteral("Label5"), QStringLiteral("层级：")));
    row->addWidget(m_level);
    row->addWidget(label(filters, QStringLiteral("Label6"), QStringLiteral("学校：")));
    row->addWidget(m_school);
    row->addStretch(1);
    // The boxes are still empty here, and must be, because showTables() uses m_tabs, which is
    // created after this method returns. Later refills block these signals.
    for (QComboBox *box : {m_subject, m_level, m_school})
        connect(box, &QComboBox::currentIndexChanged, this, &ValueAddedWindow::showTables);
    return filters;
}

void ValueAddedWindow::openChart()
{
    // The tab's chart, on the filters' subject (全部: 总分) and school.
    const ValueAddedView view = kTabViews[std::max(0, m_tabs->currentIndex())];
    // The evaluation's filter can stand at all subjects, but a chart shows one, so 全部 becomes the
    // total. For the school, 全部 becomes an empty string.
    const QString subject = m_subject->currentText() == kAll ? QStringLiteral("总分") : m_subject->currentText();
    const QString school = m_school->currentText() == kAll ? QString() : m_school->currentText();
    const QString level = m_level->currentText();
    QString kind = valueAddedScatterKind();
    // Scopes are positions in the chosen kind's scopes(). This value suits the scatter and the
    // transitions; their class scope 2 is not reached from here, as the window has no class
    // filter.
    int scope = school.isEmpty() ? 0 : 1; // 全片, or the school highlighted
    if (view == ValueAddedView::Units) {
        kind = valueAddedRankingKind();
        // The ranking compares units, so its scope follows the level as well. With a school
        // chosen, 教师 gives 2 and any other level gives 1, its classes; without a school it is 0
        // whatever the level.
        scope = school.isEmpty() ? 0 : level == QStringLiteral("教师") ? 2 : 1;
    } else if (view == ValueAddedView::Transitions) {
        kind = valueAddedTransitionKind();
    }
    windows::openChartsShowing(m_ctx, kind, subject, scope, school);
}

void ValueAddedWindow::loadArchives()
{
    fillArchivedExams(m_exam, *m_ctx.session);
}

void ValueAddedWindow::browse()
{
    browseEarlierExam(this, *m_ctx.dialogs, m_exam);
}

// Everything that can refuse the run is checked before setRunning(true), so the early returns have
// no disabled controls or windows to restore.
void ValueAddedWindow::runEvaluation()
{
    // The file is the item's data, not its text. With no item chosen the data is invalid and the
    // path comes out empty.
    const QString path = m_exam->currentData().toString();
    if (path.isEmpty()) {
        m_ctx.dialogs->show(
            this, {QStringLiteral("请选择作为入口成绩的以前的考试！（可以先“存档本次考试”，或者浏览选择备份文件）"),
                   DialogService::Icon::Information, QStringLiteral("提示！"), DialogService::Buttons::Ok});
        return;
    }
    const std::optional<int> minimum = parseValueAddedMinimum(m_minimum->text());
    if (!minimum) {
        // The parser yields no value and no reason, so the message to show is obtained by checking
        // -1.
        refuse(m_ctx, this, checkValueAddedMinimum(-1));
        m_minimum->setFocus();
        return;
    }
    // The run's thread uses the connection opened here.
    if (Status s = m_ctx.session->openConnection(); !s) {
        refuse(m_ctx, this, s);
        return;
    }
    ValueAddedOptions options;
    options.key = chosenKey(m_key);
    options.minimum = *minimum;
    // The bar moves one place per step signal. With 9 subjects it runs from 0 to 13.
    m_bar->setRange(0, int(m_ctx.session->subjects().size()) + 4);
    m_bar->setValue(0);
    // Comes before start() so that the other windows are already disabled when the thread begins
    // to use the connection.
    setRunning(true);
    m_runner->start(*m_ctx.session, path, options);
}

void ValueAddedWindow::onStep(const QString &text)
{
    // A step that arrives once the run is over is dropped; it would otherwise put text back into
    // the label onFinished() has cleared.
    if (!m_runner->isRunning())
        return;
    m_progress->setText(text);
    // Counts signals without looking at their text, and stops at the maximum if there are more
    // steps than the range foresaw.
    m_bar->setValue(qMin(m_bar->value() + 1, m_bar->maximum()));
}

void ValueAddedWindow::onFinished(const Status &status, const ValueAddedSummary &summary)
{
    // First of all, since the paths below may close the window, show a message or read the
    // database, and each needs the running state undone.
    setRunning(false);
    m_progress->clear();
    // The user asked to close during the run. close() passes through closeEvent() again, which
    // accepts now that the runner is idle; the status is not shown, as the user is leaving.
    if (m_closeAfterRun) {
        close();
        return;
    }
    if (!status) {
        refuse(m_ctx, this, status);
        return;
    }
    // The filters come before showRecord(), which ends by reading the tables with whatever the
    // filters then hold.
    fillFilters();
    showRecord();
    m_ctx.dialogs->show(this, {valueAddedMessage(summary), DialogService::Icon::Information, QStringLiteral("提示！"),
                               DialogService::Buttons::Ok});
}

void ValueAddedWindow::setRunning(bool running)
{
    // The object's lifetime is the length of the run: creating it disables the other windows,
    // destroying it gives them back.
    if (running)
        m_othersDisabled = std::make_unique<OtherWindowsDisabled>(this);
    else
        m_othersDisabled.reset();
    // The filters are switched through their container, so cboLevel or cboSchool, if disabled by
    // onTabChanged(), remains so after the run.
    for (QWidget *widget : std::as_const(m_idleOnly))
        widget->setEnabled(!running);
    m_stop->setEnabled(running);
    m_bar->setVisible(running);
}

// Brings the line above the tabs, the warning and the tables up to date together. If the record
// cannot be read, all three keep what they showed.
void ValueAddedWindow::showRecord()
{
    std::optional<ValueAddedRecord> record;
    bool current = false;
    if (Status s = readValueAddedRecord(m_ctx.session->db(), &record); !s) {
        refuse(m_ctx, this, s);
        return;
    }
    if (record) {
        if (Status s = valueAddedIsCurrent(m_ctx.session->db(), &current); !s)
            refuse(m_ctx, this, s);
    }
    m_record->setText(record ? recordText(*record) : QStringLiteral("还没有进行增值评价。"));
    // The warning needs an evaluation to warn about: without a record it stays hidden although
    // current is false.
    m_outOfDate->setVisible(record && !current);
    showTables();
}

// The subjects and schools of the evaluation shown, each after 全部.
void ValueAddedWindow::fillFilters()
{
    QStringList subjects{kAll}, schools{kAll};
    QueryResult units;
    // Asks for the school level alone, where the rows name both a subject and a school. If the
    // query fails, no message appears here and the boxes offer just 全部.
    if (queryValueAdded(m_ctx.session->db(), ValueAddedView::Units, {kAll, QStringLiteral("学校"), kAll}, &units)) {
        // Used without a view, merely to turn the keyed rows into texts that can be read by column
        // name.
        RecordSetModel reader;
        reader.setKeyedRows(m_ctx.session->db(), std::move(units.rows));
        const RecordSet &rows = reader.recordSet();
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString subject = rows.text(r, QStringLiteral("科目"));
            const QString school = rows.text(r, QStringLiteral("学校"));
            // A subject recurs for each school and a school for each subject. Rows (语文, 甲), (语文,
            // 乙), (数学, 甲) give 全部, 语文, 数学 and 全部, 甲, 乙, in order of first appearance.
            if (!subjects.contains(subject))
                subjects << subject;
            if (!schools.contains(school))
                schools << school;
        }
    }
    // The choices are noted before the refill wipes them.
    const QString subject = m_subject->currentText(), school = m_school->currentText();
    // Without the blockers, refilling and reselecting would run showTables() several times, partly
    // on half-filled boxes.
    const QSignalBlocker quietSubject(m_subject), quietSchool(m_school);
    refill(m_subject, subjects);
    refill(m_school, schools);
    // findText() gives -1 for a subject the new evaluation lacks, and qMax turns that into 0,
    // which is 全部.
    m_subject->setCurrentIndex(qMax(0, m_subject->findText(subject)));
    m_school->setCurrentIndex(qMax(0, m_school->findText(school)));
}

void ValueAddedWindow::onTabChanged()
{
    const ValueAddedView view = kTabViews[qMax(0, m_tabs->currentIndex())];
    const QString level = m_level->currentText();
    const QSignalBlocker quiet(m_level);
    refill(m_level, levelsOf(view));
    // The level survives a change of tab where the new tab has it: 班级 carries over from 单位 to 转移,
    // but 教师 falls back to 全部. Passing through 学生 empties the box, so the next tab starts at 全部.
    m_level->setCurrentIndex(qMax(0, m_level->findText(level)));
    m_level->setEnabled(view != ValueAddedView::Students);
    m_school->setEnabled(view != ValueAddedView::Models);
    showTables();
}

// Reads all tabs, not just the visible one, because every caption carries a row count and
// shownRows() may be asked for any view.
void ValueAddedWindow::showTables()
{
    for (int tab = 0; tab < m_tabs->count(); ++tab) {
        const ValueAddedView view = kTabViews[tab];
        ValueAddedFilter filter{m_subject->currentText(), QString(), QString()};
        // The level box belongs to the current tab, so another tab takes the level only if it
        // knows it. With 教师 chosen on 单位, 模型 is narrowed as well, while 转移 gets no level.
        if (view != ValueAddedView::Students && levelsOf(view).contains(m_level->currentText()))
            filter.level = m_level->currentText();
        if (view != ValueAddedView::Models)
            filter.school = m_school->currentText();
        QueryResult result;
        if (Status s = queryValueAdded(m_ctx.session->db(), view, filter, &result); !s) {
            refuse(m_ctx, this, s);
            // Stops at the first failure, so there is one message instead of up to four; the tabs
            // after it keep their earlier rows.
            return;
        }
        RecordSetModel *model = m_models[tab];
        model->setKeyedRows(m_ctx.session->db(), std::move(result.rows));
        fitGridColumns(m_grids[tab], *model);
        // Built from the view's name rather than the present caption, so the counts do not pile
        // up: 单位（12） becomes 单位（8）.
        m_tabs->setTabText(tab, QStringLiteral("%1（%2）").arg(viewName(view)).arg(model->rowCount()));
    }
}

void ValueAddedWindow::exportTab()
{
    const int tab = m_tabs->currentIndex();
    // Takes the view's name and not the tab's caption, which would bring the row count into the
    // export's name.
    exportGridToWorkbook(m_ctx, this, m_grids[tab], QStringLiteral("增值评价_") + viewName(kTabViews[tab]));
}

// The archives, the filters and the record all come from the session, so all are read again.
// cboLevel needs no refill, as its entries are fixed per tab.
void ValueAddedWindow::onDatabaseReplaced()
{
    loadArchives();
    fillFilters();
    showRecord();
}

void ValueAddedWindow::closeEvent(QCloseEvent *event)
{
    // Accepting during a run would lead to the runner's destructor, which waits for the thread and
    // would freeze the interface meanwhile. The close is therefore put off until onFinished().
    if (!m_runner->isRunning()) {
        event->accept();
        return;
    }
    // A stopped run writes nothing; the window closes when it has ended.
    event->ignore();
    // Set before the stop is requested, so that onFinished() finds it however soon the run ends.
    // Closing again in the meantime just repeats the request.
    m_closeAfterRun = true;
    m_runner->requestStop();
    m_progress->setText(QStringLiteral("正在停止…"));
}

namespace windows {

void openValueAdded(const AppContext &ctx)
{
    if (raiseOpen(kWindowName))
        return;
    // The window's constructor already queries the database, so the connection has to be open
    // before it is created. A refusal has no parent window yet, hence the nullptr.
    if (Status s = ctx.session->openConnection(); !s) {
        editor::refuse(ctx, nullptr, s);
        return;
    }
    showTracked(new ValueAddedWindow(ctx));
}

} // namespace windows
} // namespace tessarin
