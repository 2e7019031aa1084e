/*
 * Shows the stored results of the 新高考 analysis as one grid per tab, narrowed by four filter boxes,
 * and opens charts on what the boxes hold. A session event runs fillFilters and then showTables,
 * while a change of a filter by the user goes to showTables without reloading the settings.
 * showTables queries the view of each tab again and ends in onTabChanged, which fits the boxes and
 * the row count to the visible tab. kTabs, m_models and m_grids share one index, the position of
 * the tab. openGaokao is the way in and checks the exam before it creates a window.
 */
#include "gaokao/gui/GaokaoWindow.h"

#include "exchange/gui/GridExportAction.h"
#include "gaokao/GaokaoQueries.h"
#include "gaokao/GaokaoSettings.h"
#include "gaokao/gui/GaokaoChartKinds.h"
#include "gaokao/gui/GaokaoWindows.h"
#include "query/ChartData.h"
#include "store/Session.h"
#include "ui/DataGrid.h"
#include "ui/DialogService.h"
#include "ui/EditorSupport.h"
#include "ui/FollowSession.h"
#include "ui/GridColumnsView.h"
#include "ui/RecordSetModel.h"
#include "ui/WindowPlacement.h"
#include "ui/Windows.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tessarin {

using namespace editor;

namespace {

const QString kWindowName = QStringLiteral("frmGaokao");
// First entry of each filter box. It is recognised by its text, so it must not also be the name of
// a school, class, 类别 or subject.
const QString kAll = QStringLiteral("全部");

// Each tab with the view of `query gaokao` it shows.
const struct
{
    // Both texts are narrow UTF-8 strings and need QString::fromUtf8 before use. The caption also
    // ends up in the object name of the grid and in the export name.
    const char *caption;
    const char *view;
} kTabs[] = {{"成绩", "成绩"}, {"赋分区间", "区间"}, {"类别统计", "类别"}, {"上线", "上线"},
             {"组合", "组合"}, {"赋分科目", "科目"}, {"等级人数", "等级"}, {"核对", "核对"}};

// Turns the 全部 entry into an empty string, which the callers take as no restriction. A box without
// entries gives an empty string too.
QString chosen(const QComboBox *box)
{
    return box->currentText() == kAll ? QString() : box->currentText();
}

// Keeps the choice by its text, not its position, because the new entries may be in another order.
// If the old text is gone, findText gives -1 and max turns that into 0, so the box falls back to
// 全部.
void refillKeeping(QComboBox *box, const QStringList &entries)
{
    const QString shown = box->currentText();
    // Without this, clear, addItem and setCurrentIndex could each emit currentIndexChanged and
    // query all the tables again. When the user picks a school, m_filling is false, so this
    // blocker alone keeps the refilled class box quiet.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItem(kAll);
    box->addItems(entries);
    box->setCurrentIndex(std::max(0, box->findText(shown)));
}

} // namespace

QStringList GaokaoWindow::tabCaptions()
{
    QStringList captions;
    for (const auto &t : kTabs)
        captions << QString::fromUtf8(t.caption);
    return captions;
}

GaokaoWindow::GaokaoWindow(const AppContext &ctx, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_ctx(ctx)
{
    setObjectName(kWindowName);
    setWindowTitle(QStringLiteral("新高考分析"));
    // The controls must exist before the session callbacks are set up, since both callbacks write
    // into the boxes and models.
    buildControls();
    centreWhenFirstShown(this, CentreOn::MainWindowOrScreen);
    followSession(this, m_ctx.session, [this] {
        fillFilters();
        showTables();
    });
    // New results may bring other categories or subjects, so the boxes are refilled first;
    // showTables builds its filter from what they then hold.
    connect(m_ctx.session, &Session::resultsChanged, this, [this] {
        fillFilters();
        showTables();
    });
}

const RecordSet &GaokaoWindow::shownRows(int tab) const
{
    // An index outside the tabs gives the rows of the first tab. first() is evaluated in either
    // case, so buildControls must have filled m_models before.
    return m_models.value(tab, m_models.first())->recordSet();
}

void GaokaoWindow::buildControls()
{
    QWidget *filters = buildFilters();
    m_notice = label(this, QStringLiteral("lblNotice"), QString());
    m_notice->setStyleSheet(QStringLiteral("color: #c00000"));
    m_notice->setWordWrap(true);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabResults"));
    for (const QString &caption : tabCaptions()) {
        // Model and grid are appended once per caption, which keeps index i in both lists equal to
        // tab i.
        auto *model = new RecordSetModel(this);
        QTableView *grid = createDataGrid(m_tabs, model);
        grid->setObjectName(QStringLiteral("grid") + caption);
        m_tabs->addTab(grid, caption);
        m_models << model;
        m_grids << grid;
    }
    m_rows = label(this, QStringLiteral("lblRows"), QString());
    auto *exportButton = button(this, "cmdExport", QStringLiteral("导出到Excel"));
    exportButton->setToolTip(QStringLiteral("将当前页显示的表导出到Excel"));
    auto *conversion = button(this, "cmdConversionChart", QStringLiteral("赋分对照图"));
    conversion->setToolTip(QStringLiteral("在图表分析中画所选科目（或第一个赋分科目）的原始分与赋分对照"));
    auto *totals = button(this, "cmdTotalsChart", QStringLiteral("类别总分分布图"));
    auto *combinations = button(this, "cmdCombinationChart", QStringLiteral("组合人数图"));
    for (QPushButton *b : {totals, combinations})
        b->setToolTip(QStringLiteral("在图表分析中画全片的图，选了学校时画这所学校的"));
    auto *exit = button(this, "cmdExit", QStringLiteral("退 出"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_rows, 1);
    buttons->addWidget(exportButton);
    buttons->addWidget(conversion);
    buttons->addWidget(totals);
    buttons->addWidget(combinations);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filters);
    layout->addWidget(m_notice);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    resize(1000, 660);

    // Connected only now because QTabWidget emits currentChanged when its first tab is added. At
    // that moment m_models has no entry and m_rows is still null, and onTabChanged uses both.
    connect(m_tabs, &QTabWidget::currentChanged, this, &GaokaoWindow::onTabChanged);
    connect(exportButton, &QPushButton::clicked, this, &GaokaoWindow::exportTab);
    connect(conversion, &QPushButton::clicked, this, &GaokaoWindow::openConversionChart);
    // The region's chart, or the chosen school's (its second scope).
    const auto openForSchool = [this](const QString &kind) {
        // Read at the click, so the chart follows the school chosen then and not the one chosen
        // when the button was connected.
        const QString school = chosen(m_school);
        windows::openChartsShowing(m_ctx, kind, QString(), school.isEmpty() ? 0 : 1, school);
    };
    connect(totals, &QPushButton::clicked, this, [openForSchool] { openForSchool(categoryTotalsChartKind()); });
    connect(combinations, &QPushButton::clicked, this, [openForSchool] { openForSchool(QStringLiteral("组合人数")); });
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
}

QWidget *GaokaoWindow::buildFilters()
{
    auto *filters = new QWidget(this);
    filters->setObjectName(QStringLiteral("Frame1"));
    const auto box = [filters](const char *name) {
        auto *b = new QComboBox(filters);
        b->setObjectName(QLatin1String(name));
        b->setMinimumContentsLength(6);
        b->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return b;
    };
    m_category = box("cboCategory");
    m_school = box("cboSchool");
    m_class = box("cboClass");
    m_subject = box("cboSubject");
    auto *row = new QHBoxLayout(filters);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label(filters, QStringLiteral("Label1"), QStringLiteral("类别：")));
    row->addWidget(m_category);
    row->addWidget(label(filters, QStringLiteral("Label2"), QStringLiteral("学校：")));
    row->addWidget(m_school);
    row->addWidget(label(filters, QStringLiteral("Label3"), QStringLiteral("班级：")));
    row->addWidget(m_class);
    row->addWidget(label(filters, QStringLiteral("Label4"), QStringLiteral("科目：")));
    row->addWidget(m_subject);
    row->addStretch(1);
    // These three boxes do not affect the entries of another box, so a change only needs new
    // tables. The school box has its own handler because the classes depend on it.
    for (QComboBox *b : {m_category, m_class, m_subject})
        connect(b, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_filling)
                showTables();
        });
    connect(m_school, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        // The classes go first: a class of the previous school that the new one lacks must fall
        // back to 全部 before showTables reads the box.
        fillClasses();
        showTables();
    });
    return filters;
}

// The 类别 and converted subjects of the settings, the schools and classes of
// the class records, each after 全部.
void GaokaoWindow::fillFilters()
{
    // Holds back the handlers of all four boxes until every box has its new entries, so no query
    // runs on a half-filled set of filters.
    m_filling = true;
    GaokaoSettings settings;
    (void)loadGaokaoSettings(m_ctx.session->db(), &settings);
    QStringList schools;
    (void)loadChartSchools(m_ctx.session->db(), &schools);
    refillKeeping(m_category, settings.categories());
    refillKeeping(m_subject, settings.convertedSubjects());
    refillKeeping(m_school, schools);
    // Must follow the refill of m_school, because the classes are loaded for the school that is
    // still chosen after it.
    fillClasses();
    m_filling = false;
}

// With 全部 as the school no classes are loaded, and the box is left disabled with 全部 alone. A class
// name that the new school also has stays chosen when the school changes.
void GaokaoWindow::fillClasses()
{
    QStringList classes;
    if (!chosen(m_school).isEmpty())
        (void)loadChartClasses(m_ctx.session->db(), chosen(m_school), &classes);
    refillKeeping(m_class, classes);
    m_class->setEnabled(!chosen(m_school).isEmpty());
}

void GaokaoWindow::showTables()
{
    // A class restricts the rows only together with a school, so it is passed as empty when no
    // school is chosen.
    const GaokaoFilter filter{chosen(m_category), chosen(m_school),
                              chosen(m_school).isEmpty() ? QString() : chosen(m_class), chosen(m_subject)};
    m_notice->clear();
    for (int tab = 0; tab < m_tabs->count(); ++tab) {
        KeyedRows rows;
        RecordSetModel *model = m_models[tab];
        if (Status s = gaokaoViewListing(m_ctx.session->db(), QString::fromUtf8(kTabs[tab].view), filter, &rows); !s) {
            // Not analysed yet: one notice for every tab, no message box per tab.
            m_notice->setText(s.message());
            // Empties the grid so that rows of an earlier query do not stay on screen under the
            // notice.
            model->setRecordSet({});
            continue;
        }
        model->setKeyedRows(m_ctx.session->db(), std::move(rows));
        fitGridColumns(m_grids[tab], *model);
    }
    // A hidden label takes no room in the layout, so the grids move up when there is nothing to
    // report.
    m_notice->setVisible(!m_notice->text().isEmpty());
    // The columns and row count of the visible tab may have changed without a tab switch, so the
    // boxes and the count are brought up to date here.
    onTabChanged();
}

// A filter is offered where the shown table has its column.
void GaokaoWindow::onTabChanged()
{
    // currentIndex is -1 while no tab is current; tab 0 then stands in for it.
    const int tab = std::max(0, m_tabs->currentIndex());
    const QStringList columns = m_models[tab]->columns();
    m_category->setEnabled(columns.contains(QStringLiteral("类别")));
    m_school->setEnabled(columns.contains(QStringLiteral("学校")));
    // Needs both the column and a chosen school. showTables ends here, so this result replaces the
    // state that fillClasses set.
    m_class->setEnabled(columns.contains(QStringLiteral("班级")) && !chosen(m_school).isEmpty());
    m_subject->setEnabled(columns.contains(QStringLiteral("科目")));
    m_rows->setText(QStringLiteral("共有记录：%1 条").arg(m_models[tab]->rowCount()));
}

void GaokaoWindow::exportTab()
{
    const int tab = m_tabs->currentIndex();
    // The tab caption completes the name, so the first tab gives 新高考分析_成绩.
    exportGridToWorkbook(m_ctx, this, m_grids[tab], QStringLiteral("新高考分析_") + tabCaptions().value(tab));
}

void GaokaoWindow::openConversionChart()
{
    QString subject = chosen(m_subject);
    // Item 0 is 全部, so a count above 1 means there is at least one converted subject and item 1 is
    // the first of them. With none, the chart window is opened with an empty subject.
    if (subject.isEmpty() && m_subject->count() > 1)
        subject = m_subject->itemText(1);
    windows::openChartsShowing(m_ctx, conversionChartKind(), subject, 0, QString());
}

namespace windows {

// An open window is raised before any check, so it comes back even if a check would now refuse a
// new one. The connection has to be opened before isGaokaoExam can read the database.
void openGaokao(const AppContext &ctx, QWidget *parent)
{
    if (raiseOpen(kWindowName))
        return;
    if (Status s = ctx.session->openConnection(); !s) {
        editor::refuse(ctx, parent, s);
        return;
    }
    if (!isGaokaoExam(ctx.session->db())) {
        editor::notify(
            ctx, parent,
            QStringLiteral("本次考试没有选科设置（不分科）。请先在“数据录入 → 新高考选科设置”中设置选科模式，"
                           "导入学生选科，再在“数据分析”中进行新高考分析。"));
        return;
    }
    // Created without a parent, as a window of its own; `parent` only serves the messages above.
    showTracked(new GaokaoWindow(ctx));
}

} // namespace windows
} // namespace tessarin
