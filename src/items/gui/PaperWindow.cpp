/*
 * Shows the stored results of the paper analysis as one table per tab and draws two charts on
 * request. Changes of tab, subject or school and new results lead to refresh(), which reads the
 * view and both filters from the controls, queries them, hands the rows to m_model and words the
 * caption by the outcome. The charts take a separate path: chartSubject() finds the subject, the
 * core loads the data, and both buttons draw into the same view, which keeps its picture when the
 * table changes.
 */
#include "items/gui/PaperWindow.h"

#include "editing/gui/ClassListBox.h"
#include "exchange/gui/GridExportAction.h"
#include "items/ItemCharts.h"
#include "items/ItemSettings.h"
#include "items/gui/ItemWindows.h"
#include "query/gui/ChartBuilder.h"
#include "store/Database.h"
#include "store/Listing.h"
#include "store/Session.h"
#include "ui/DataGrid.h"
#include "ui/EditorSupport.h"
#include "ui/FollowSession.h"
#include "ui/GridColumnsView.h"
#include "ui/RecordSetModel.h"
#include "ui/WindowPlacement.h"
#include "ui/Windows.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace tessarin {

using namespace editor;

PaperWindow::PaperWindow(const AppContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmPaper"));
    setWindowTitle(QStringLiteral("试卷分析"));
    centreWhenFirstShown(this);
    buildControls();
    connect(m_ctx.session, &Session::resultsChanged, this, &PaperWindow::refresh);
    followSession(this, m_ctx.session, [this] {
        loadChoices();
        refresh();
    });
}

QStringList PaperWindow::tabTitles()
{
    return {QStringLiteral("试卷"), QStringLiteral("小题"),   QStringLiteral("各校各班"),
            QStringLiteral("选项"), QStringLiteral("知识点"), QStringLiteral("核对")};
}

// The tab index is the position in itemViews(), the mapping that currentView() reverses, so the
// tabs and that list must keep one order. Changing the tab signals refresh(); asking for the tab
// already shown does nothing.
void PaperWindow::showView(ItemView view)
{
    m_tabs->setCurrentIndex(int(itemViews().indexOf(view)));
}

void PaperWindow::buildControls()
{
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("tabPaper"));
    for (const QString &title : tabTitles())
        m_tabs->addTab(title);
    m_subject = findBox(this, "cboSubject", allChoice());
    m_subject->setEditable(false);
    m_school = findBox(this, "cboSchool", allChoice());
    m_school->setEditable(false);

    m_model = new RecordSetModel(this);
    m_grid = createDataGrid(this, m_model);
    m_caption = label(this, QStringLiteral("DataGrid1Caption"), QString());
    m_caption->setAlignment(Qt::AlignCenter);
    m_export = button(this, "cmdExport", QStringLiteral("导出到Excel"));
    m_export->setToolTip(QStringLiteral("将表格中显示的内容导出到Excel"));
    auto *exit = button(this, "cmdExit", QStringLiteral("退 出"));
    m_class = findBox(this, "cboClass", allEntriesText());
    m_class->setEditable(false);
    m_scatter = button(this, "cmdScatter", QStringLiteral("难度–区分度图"));
    m_classChart = button(this, "cmdClassChart", QStringLiteral("班级各题得分率图"));
    m_chart = new QChartView(this);
    m_chart->setObjectName(QStringLiteral("chartPaper"));
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_chart->setMinimumHeight(300);
    m_chart->setVisible(false);

    auto *filters = new QHBoxLayout;
    filters->addWidget(label(this, QStringLiteral("Label1"), QStringLiteral("科 目：")));
    filters->addWidget(m_subject, 1);
    filters->addWidget(label(this, QStringLiteral("Label2"), QStringLiteral("学 校：")));
    filters->addWidget(m_school, 1);
    filters->addStretch(2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_scatter);
    buttons->addWidget(label(this, QStringLiteral("Label3"), QStringLiteral("班 级：")));
    buttons->addWidget(m_class);
    buttons->addWidget(m_classChart);
    buttons->addStretch(1);
    buttons->addWidget(m_export);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(filters);
    layout->addWidget(m_caption);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_chart, 1);
    layout->addLayout(buttons);
    resize(1100, 760);

    // Connected after the controls are complete: adding the first tab already emits
    // currentChanged, and refresh() would then use pointers that are still null.
    connect(m_tabs, &QTabBar::currentChanged, this, &PaperWindow::refresh);
    // The classes depend on the school, so their list is refilled before the table. The class box
    // itself isn't connected to refresh(), since it serves the class chart and not the table.
    connect(m_school, &QComboBox::currentTextChanged, this, [this] {
        fillClassList(m_ctx, this, m_school, m_class);
        refresh();
    });
    connect(m_scatter, &QPushButton::clicked, this, &PaperWindow::showScatter);
    connect(m_classChart, &QPushButton::clicked, this, &PaperWindow::showClassRates);
    connect(m_subject, &QComboBox::currentTextChanged, this, &PaperWindow::refresh);
    connect(m_export, &QPushButton::clicked, this,
            [this] { exportGridToWorkbook(m_ctx, this, m_grid, tabTitles().value(m_tabs->currentIndex())); });
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
}

void PaperWindow::loadChoices()
{
    Session &session = *m_ctx.session;
    if (Status s = session.loadSubjects(); !s)
        refuse(m_ctx, this, s);
    QStringList subjects{allChoice()};
    for (const Subject &subject : session.subjects())
        subjects << subject.name;
    QStringList schools;
    if (Status s = querySchoolChoices(session.db(), session.subjects(), &schools); !s)
        refuse(m_ctx, this, s);
    // Filling the boxes would otherwise run refresh() on half-filled lists; the caller refreshes
    // once afterwards.
    const QSignalBlocker blockSchool(m_school);
    const QSignalBlocker blockSubject(m_subject);
    refill(m_subject, subjects);
    refill(m_school, QStringList{allChoice()} + schools);
}

ItemView PaperWindow::currentView() const
{
    return itemViews().value(m_tabs->currentIndex(), ItemView::Paper);
}

// Every change of tab or filter shows the table afresh.
void PaperWindow::refresh()
{
    const ItemView view = currentView();
    // A disabled box keeps its text, so the chosen school is there again on the next tab that
    // filters by school.
    m_school->setEnabled(itemViewFiltersBySchool(view));
    Session &session = *m_ctx.session;
    QueryResult result;
    if (Status s = queryItems(session.db(), view, {m_subject->currentText(), m_school->currentText()}, &result); !s) {
        refuse(m_ctx, this, s);
        return;
    }
    // Counted before the rows are moved into the model, after which result.rows must not be read;
    // result.outcome is untouched by the move.
    const int rows = result.rows.rowCount();
    m_model->setKeyedRows(session.db(), std::move(result.rows));
    fitGridColumns(m_grid, *m_model);
    m_export->setEnabled(rows > 0);
    const QString title = tabTitles().value(m_tabs->currentIndex());
    switch (result.outcome) {
    case QueryResult::Outcome::Rows:
        // Makes the first row current so that the chart buttons have a row to take the subject
        // from when no subject is chosen.
        m_grid->setCurrentIndex(m_model->index(0, 0));
        m_caption->setText(QStringLiteral("%1：共有记录：%2条。").arg(title).arg(rows));
        break;
    case QueryResult::Outcome::NoRows:
        m_caption->setText(noDataMessage());
        break;
    default:
        m_caption->setText(QStringLiteral("还没有试卷分析结果：请先录入小题设置与小题分，再在“数据分析”中勾选"
                                          "“小题与试卷分析”后分析。"));
        break;
    }
}

QString PaperWindow::chartSubject() const
{
    if (m_subject->currentText() != allChoice())
        return m_subject->currentText();
    const QModelIndex current = m_grid->currentIndex();
    // A cell can be current without being selected, and such a row doesn't count as a choice.
    if (!current.isValid() || !m_grid->selectionModel()->isSelected(current))
        return {};
    // Looks the column up by its heading instead of a fixed position, so it works for whichever
    // table the tab shows; a table without that heading gives an empty subject.
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (m_model->headerData(column, Qt::Horizontal).toString() == QStringLiteral("科目"))
            return m_model->index(current.row(), column).data().toString();
    }
    return {};
}

void PaperWindow::showScatter()
{
    const QString subject = chartSubject();
    if (subject.isEmpty()) {
        refuse(m_ctx, this, Status::failure(QStringLiteral("请先选择一个科目！")));
        return;
    }
    Scatter data;
    if (Status s = loadItemScatter(m_ctx.session->db(), subject, &data); !s) {
        refuse(m_ctx, this, s);
        return;
    }
    // Reached after a successful load, so a refusal or an error leaves the chart area as it was.
    // The view stays hidden until the first chart is drawn.
    m_chart->setChart(charts::buildScatterChart(data));
    m_chart->setVisible(true);
}

void PaperWindow::showClassRates()
{
    const QString subject = chartSubject();
    // The rates belong to one class of one school, so all three must be named. The subject may
    // come from the selected row, but school and class are taken from their boxes alone.
    if (subject.isEmpty() || m_school->currentText() == allChoice() || m_class->currentText() == allEntriesText()) {
        refuse(m_ctx, this, Status::failure(QStringLiteral("请先选择一个科目、一所学校和一个班级！")));
        return;
    }
    GroupedBars data;
    if (Status s =
            loadClassItemRates(m_ctx.session->db(), subject, m_school->currentText(), m_class->currentText(), &data);
        !s) {
        refuse(m_ctx, this, s);
        return;
    }
    m_chart->setChart(charts::buildGroupedBarChart(data));
    m_chart->setVisible(true);
}

namespace windows {

void openPaper(const AppContext &ctx)
{
    // The constructor sets this same object name; the two must agree for an open window to be
    // found and raised.
    if (raiseOpen(QStringLiteral("frmPaper")))
        return;
    if (Status s = ctx.session->openConnection(); !s) {
        editor::refuse(ctx, nullptr, s);
        return;
    }
    showTracked(new PaperWindow(ctx));
}

} // namespace windows
} // namespace tessarin
