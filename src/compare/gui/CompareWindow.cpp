/*
 * Compares the current exam with an earlier one and shows the resulting tables in tabs.
 * runComparison() hands the chosen file and matching key to compareWithEarlierExam(), and
 * showTables() then queries the tables from the session's database, so the window also shows what
 * is stored there as soon as it opens. Tabs, models and grids share one index, the number of the
 * ComparisonItem. When the session reports a replaced database, both the exam list and the tables
 * are loaded again.
 */
#include "compare/gui/CompareWindow.h"

#include "compare/ExamArchive.h"
#include "compare/ExamComparison.h"
#include "compare/gui/ExamChoiceBox.h"
#include "compare/gui/KeyChoiceBox.h"
#include "exchange/gui/GridExportAction.h"
#include "store/Session.h"
#include "ui/DataGrid.h"
#include "ui/DialogService.h"
#include "ui/EditorSupport.h"
#include "ui/GridColumnsView.h"
#include "ui/RecordSetModel.h"
#include "ui/WindowPlacement.h"
#include "ui/Windows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tessarin {

using namespace editor;

namespace {

const QString kWindowName = QStringLiteral("与往次考试比较");

} // namespace

CompareWindow::CompareWindow(const AppContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_ctx(ctx)
{
    setObjectName(kWindowName);
    setWindowTitle(kWindowName);
    // Has to come first: loadArchives() fills the combo box and showTables() fills the models and
    // grids that are created here.
    buildControls();
    centreWhenFirstShown(this, CentreOn::MainWindowOrScreen);
    connect(m_ctx.session, &Session::databaseReplaced, this, &CompareWindow::onDatabaseReplaced);
    loadArchives();
    showTables();
}

const RecordSet &CompareWindow::shownRows(ComparisonItem item) const
{
    // The item's number is the position of its model, as laid down by the loop in buildControls().
    return m_models[int(item)]->recordSet();
}

void CompareWindow::buildControls()
{
    auto *choice = frame(this, "Frame1", QStringLiteral("上次考试"));
    m_exam = new QComboBox(choice);
    m_exam->setObjectName(QStringLiteral("cmbExam"));
    m_exam->setMinimumContentsLength(24);
    auto *browseButton = button(choice, "cmdBrowse", QStringLiteral("浏览…"));
    browseButton->setToolTip(QStringLiteral("选择用“数据库备份”保存的文件"));
    m_key = keyChoiceBox(choice);
    m_compare = button(choice, "cmdCompare", QStringLiteral("开始比较"));
    m_progress = label(choice, QStringLiteral("lblProgress"), QString());
    auto *grid = new QGridLayout(choice);
    grid->addWidget(label(choice, QStringLiteral("Label1"), QStringLiteral("考 试：")), 0, 0);
    grid->addWidget(m_exam, 0, 1);
    grid->addWidget(browseButton, 0, 2);
    grid->addWidget(label(choice, QStringLiteral("Label2"), QStringLiteral("匹配学生：")), 1, 0);
    grid->addWidget(m_key, 1, 1);
    grid->addWidget(m_compare, 1, 2);
    grid->addWidget(m_progress, 2, 0, 1, 3);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabResults"));
    // Appends one model, one grid and one tab per name, so all three get the same index. The other
    // methods index them with int(item), so comparisonItemNames() must list the names in the
    // numeric order of ComparisonItem.
    for (const QString &name : comparisonItemNames()) {
        auto *model = new RecordSetModel(this);
        QTableView *view = createDataGrid(m_tabs, model);
        view->setObjectName(QStringLiteral("grid") + name);
        m_tabs->addTab(view, name);
        m_models << model;
        m_grids << view;
    }

    auto *exportButton = button(this, "cmdExport", QStringLiteral("导出到Excel"));
    exportButton->setToolTip(QStringLiteral("将当前页的表导出到Excel"));
    auto *charts = button(this, "cmdCharts", QStringLiteral("图表分析"));
    auto *exit = button(this, "cmdExit", QStringLiteral("退 出"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(exportButton);
    buttons->addWidget(charts);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(choice);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    resize(980, 640);

    connect(browseButton, &QPushButton::clicked, this, &CompareWindow::browse);
    connect(m_compare, &QPushButton::clicked, this, &CompareWindow::runComparison);
    connect(exportButton, &QPushButton::clicked, this, &CompareWindow::exportTab);
    connect(charts, &QPushButton::clicked, this, [this] { windows::openCharts(m_ctx); });
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
}

void CompareWindow::loadArchives()
{
    // The box is cleared first, so a file added by browse() disappears from the list when this
    // runs again.
    fillArchivedExams(m_exam, *m_ctx.session);
}

void CompareWindow::browse()
{
    browseEarlierExam(this, *m_ctx.dialogs, m_exam);
}

void CompareWindow::runComparison()
{
    // The item's data holds the file path, while its text is only for reading. An empty list has
    // no current data, which turns into an empty string and ends in the hint below.
    const QString path = m_exam->currentData().toString();
    if (path.isEmpty()) {
        m_ctx.dialogs->show(this,
                            {QStringLiteral("请选择要比较的以前的考试！（可以先“存档本次考试”，或者浏览选择备份文件）"),
                             DialogService::Icon::Information, QStringLiteral("提示！"), DialogService::Buttons::Ok});
        return;
    }
    const KeyChoice choice = chosenKey(m_key);
    // Disabled for the length of the run, so that a second comparison cannot be started from this
    // button before the first has ended.
    m_compare->setEnabled(false);
    ComparisonSummary summary;
    const Status s = compareWithEarlierExam(*m_ctx.session, path, choice, &summary, [this](const QString &step) {
        m_progress->setText(step);
        // setText() alone only schedules a repaint for the event loop, which does not get its turn
        // while this call is working. repaint() draws the step at once.
        m_progress->repaint();
    });
    // Done before the status is looked at, so that a failed run also clears the progress text and
    // gives the button back.
    m_progress->clear();
    m_compare->setEnabled(true);
    if (!s) {
        refuse(m_ctx, this, s);
        return;
    }
    // Reached only after success. After a failure the grids keep the rows they had.
    showTables();
    m_ctx.dialogs->show(this, {comparisonMessage(summary), DialogService::Icon::Information, QStringLiteral("提示！"),
                               DialogService::Buttons::Ok});
}

void CompareWindow::showTables()
{
    for (const QString &name : comparisonItemNames()) {
        // Dereferenced without a test, so comparisonItemNamed() must know every name that
        // comparisonItemNames() returns.
        const ComparisonItem item = *comparisonItemNamed(name);
        QueryResult result;
        // The first failing query ends the loop: tabs before it already show fresh rows, and those
        // after it keep their previous rows and captions. One message is shown rather than one per
        // tab.
        if (Status s = queryComparison(m_ctx.session->db(), item, QString(), &result); !s) {
            refuse(m_ctx, this, s);
            return;
        }
        RecordSetModel *model = m_models[int(item)];
        // The rows are moved into the model, so the count for the caption is taken from the model
        // and no longer from result.
        model->setKeyedRows(m_ctx.session->db(), std::move(result.rows));
        fitGridColumns(m_grids[int(item)], *model);
        // With 320 rows the tab 个人 reads 个人（320）.
        m_tabs->setTabText(int(item), QStringLiteral("%1（%2）").arg(name).arg(model->rowCount()));
    }
}

void CompareWindow::exportTab()
{
    const int tab = m_tabs->currentIndex();
    // Only the tab in front is exported. The shared index yields both the grid and the name, for
    // example 进退步_个人.
    exportGridToWorkbook(m_ctx, this, m_grids[tab], QStringLiteral("进退步_") + comparisonItemNames().value(tab));
}

// The tables on show belong to the database that was replaced, so they are queried again.
// Reloading the archives also drops a browsed file from the list.
void CompareWindow::onDatabaseReplaced()
{
    loadArchives();
    showTables();
}

namespace windows {

void openExamComparison(const AppContext &ctx)
{
    if (raiseOpen(kWindowName))
        return;
    // The constructor already queries the database through showTables(), so the connection must be
    // open before the window is made.
    if (Status s = ctx.session->openConnection(); !s) {
        editor::refuse(ctx, nullptr, s);
        return;
    }
    showTracked(new CompareWindow(ctx));
}

} // namespace windows
} // namespace tessarin
