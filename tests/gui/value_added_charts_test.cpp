/*
 * Drives the chart window through its three value-added kinds and compares what it shows with the
 * database behind it. One demo store serves the whole suite. A typical test picks a kind, subject,
 * scope and school, reads the window's current data as the struct of that kind, checks it against
 * SQL on the same store, and then checks the Qt series and text items drawn from it. One test
 * calls the loading and thinning functions directly, and another uses a store of its own without
 * an evaluation. Windows are looked up by name, so each test's are closed before the next begins.
 */
#include "TestData.h"
#include "gui/ChartTexts.h"
#include "gui/ScriptedDialogs.h"

#include "app/DemoData.h"
#include "compare/ValueAddedCharts.h"
#include "compare/gui/ValueAddedWindow.h"
#include "query/gui/ChartBuilder.h"
#include "query/gui/ChartWindow.h"
#include "store/Session.h"
#include "ui/Windows.h"

#include <QAreaSeries>
#include <QBrush>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// The demo region of three schools of four classes, evaluated against its
// earlier exam; every chart is drawn from that evaluation.
class ValueAddedCharts : public ::testing::Test
{
  protected:
    // Runs once before the suite's first test. The tests share this store, so one that wrote to it
    // would change what the later ones compare against.
    static void SetUpTestSuite()
    {
        store = new TempStore;
        // The tests count on the first two numbers: 3 schools give the ranking of schools its 3
        // items, and 4 classes in each give the ranking within a school its 4.
        const Status loaded = loadDemoData(store->session(), DemoRegionOptions{3, 4, 400, 7});
        ASSERT_TRUE(loaded.ok()) << loaded.message().toStdString();
        ASSERT_TRUE(store->session().loadSubjects().ok());
    }
    static void TearDownTestSuite()
    {
        delete store;
        store = nullptr;
    }
    void TearDown() override
    {
        windows::closeAllTracked();
        // No event loop runs between tests, so deletions posted with deleteLater would stay
        // queued; nullptr delivers them for every receiver. It has to happen here because the
        // windows were given ctx, which points at dialogs, and both are destroyed with the fixture
        // right after TearDown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Database &db() { return store->db(); }
    // Binds params to the question marks in order. A result that is missing or NULL comes back as
    // 0, so a test that needs rows has to assert a count above 0 itself.
    int number(const char *sql, const QVariantList &params = {})
    {
        return scalar(db(), QString::fromUtf8(sql), params).toInt();
    }
    // Takes the school of the lowest rowid, which is the order of insertion and not of names.
    QString firstSchool() { return scalar(db(), QStringLiteral("SELECT 学校 FROM Bjxxb ORDER BY rowid")).toString(); }

    // The chart window on one of the value-added kinds.
    ChartWindow *openOn(const char *kind, const char *subject, int scope, const QString &school = {},
                        const char *className = nullptr)
    {
        // The scope's meaning depends on the kind. In the ranking 0 compares schools, 1 one
        // school's classes and 2 its teachers; in the transition table 0 is the region, 1 a school
        // and 2 a class.
        windows::openChartsShowing(ctx, QString::fromUtf8(kind), QString::fromUtf8(subject), scope, school);
        auto *window = qobject_cast<ChartWindow *>(windows::findOpen(QStringLiteral("frmChart")));
        // An ASSERT returns without a value and so can't be used in a function that returns a
        // pointer; the null window is passed on, and drawn turns it into a null result.
        EXPECT_NE(window, nullptr);
        if (window && className) {
            auto *classes = window->findChild<QComboBox *>(QStringLiteral("cboClass"));
            // The opening call takes no class, so it is chosen in the combo box afterwards, which
            // makes the window follow the change as it would for a user.
            classes->setCurrentIndex(classes->findText(QString::fromUtf8(className)));
        }
        return window;
    }
    template <class T> static const T *drawn(ChartWindow *window)
    {
        // Null when there is no window, nothing is drawn, or the data is of another kind than T.
        // The pointer leads into the window's own data, so it must be fetched again after each
        // showChoice.
        return window && window->currentData() ? std::get_if<T>(&*window->currentData()) : nullptr;
    }
    template <class Series> static QList<Series *> seriesOf(QChart *chart, const QString &objectName = {})
    {
        QList<Series *> found;
        for (QAbstractSeries *s : chart->series()) {
            // Scatter and line series are siblings under QXYSeries, so the cast keeps them apart.
            // An empty objectName accepts every series of the type, and the chart's order is kept,
            // which lets the tests match series to items by index.
            if (auto *typed = qobject_cast<Series *>(s);
                typed && (objectName.isEmpty() || s->objectName() == objectName))
                found << typed;
        }
        return found;
    }

    static TempStore *store;
    ScriptedDialogs dialogs;
    // Evaluated anew for each test's fixture object, which gtest creates only after SetUpTestSuite
    // has filled store.
    AppContext ctx{&store->session(), &dialogs};
};

TempStore *ValueAddedCharts::store = nullptr;

} // namespace

// 入口–出口散点图: every matched student once, the chosen class's in a group
// of its own, and the line of the subject's 相关系数.
TEST_F(ValueAddedCharts, ScatterHighlightsTheChosenClassOverTheLine)
{
    const QString school = firstSchool();
    ChartWindow *window = openOn("入口–出口散点图", "数学", 2, school, "2班");
    const PointCloud *cloud = drawn<PointCloud>(window);
    ASSERT_NE(cloud, nullptr) << window->findChild<QLabel *>("lblMessage")->text().toStdString();
    const int matched = number("SELECT count(*) FROM Zzxsb WHERE 科目 = '数学'");
    const int inClass =
        number("SELECT count(*) FROM Zzxsb WHERE 科目 = '数学' AND 学校 = ? AND 班级 = '2班'", {school});
    ASSERT_GT(inClass, 0);
    ASSERT_EQ(cloud->groups.size(), 2);
    EXPECT_FALSE(cloud->groups[0].highlighted);
    EXPECT_TRUE(cloud->groups[1].highlighted);
    // The two groups split the matched students with no one counted twice. The sizes agree exactly
    // only while both groups stay within kPointsDrawn; beyond it the points would be thinned.
    EXPECT_EQ(cloud->groups[0].points.size(), matched - inClass);
    EXPECT_EQ(cloud->groups[1].points.size(), inClass);
    EXPECT_TRUE(cloud->groups[1].name.startsWith(school + "2班")) << cloud->groups[1].name.toStdString();
    const double r = scalar(db(), QStringLiteral("SELECT 相关系数 FROM Zzmxb WHERE 科目 = '数学'")).toDouble();
    ASSERT_EQ(cloud->lines.size(), 1);
    // For two standardised scores the least-squares line passes through the origin with the
    // correlation as its slope, hence r here and an intercept of 0.
    EXPECT_DOUBLE_EQ(cloud->lines[0].slope, r);
    EXPECT_EQ(cloud->lines[0].intercept, 0);

    QChart *chart = window->chart();
    ASSERT_NE(chart, nullptr);
    const QList<QScatterSeries *> points = seriesOf<QScatterSeries>(chart);
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(points[1]->count(), inClass);
    EXPECT_GT(points[1]->markerSize(), points[0]->markerSize());
    const QList<QLineSeries *> lines = seriesOf<QLineSeries>(chart);
    ASSERT_EQ(lines.size(), 1);
    // Compares rise with run, so the check holds wherever the line's two ends lie: with r = 0.8
    // and ends at x = -3 and 3, y must rise by 4.8.
    EXPECT_NEAR(lines[0]->at(1).y() - lines[0]->at(0).y(), r * (lines[0]->at(1).x() - lines[0]->at(0).x()), 1e-9);
    EXPECT_TRUE(cutChartTexts(*chart->scene()).isEmpty()) << cutChartTexts(*chart->scene()).join(' ').toStdString();
}

// A group larger than the chart draws is thinned to every k-th point, and
// its legend says so; the demo's students are all drawn.
TEST_F(ValueAddedCharts, LargeGroupsAreDrawnAsEveryKthPointAndSaySo)
{
    PointCloud cloud;
    // With no subject, school or class given, the subject falls back to 总分 and all students form a
    // single group.
    ASSERT_TRUE(loadValueAddedScatter(db(), QString(), QString(), QString(), &cloud).ok());
    ASSERT_EQ(cloud.groups.size(), 1);
    EXPECT_EQ(cloud.groups[0].points.size(), number("SELECT count(*) FROM Zzxsb WHERE 科目 = '总分'"));
    EXPECT_FALSE(cloud.groups[0].name.contains("每"));
    EXPECT_TRUE(cloud.title.startsWith("总分")) << cloud.title.toStdString();

    QList<QPointF> many;
    // One more than twice the limit is the smallest size that needs a step of 3: every second
    // point would still leave kPointsDrawn + 1.
    for (int i = 0; i < 2 * kPointsDrawn + 1; ++i)
        many << QPointF(i, -i);
    const PointGroup thinned = pointGroupOf(QStringLiteral("全片学生"), many, false);
    // Rounds the division by 3 up, since the first point is kept. Were the limit 5, the 11 points
    // would leave (11 + 2) / 3 = 4, those at 0, 3, 6 and 9.
    EXPECT_EQ(thinned.points.size(), (2 * kPointsDrawn + 1 + 2) / 3);
    EXPECT_EQ(thinned.points[1], QPointF(3, -3));
    // The legend gives the full number of students, not the number of points left, together with
    // the step.
    EXPECT_EQ(thinned.name, QStringLiteral("全片学生（%1 人，图中每 3 人画 1 人）").arg(2 * kPointsDrawn + 1));
    // A group of exactly kPointsDrawn is still drawn whole, so the limit itself is included.
    EXPECT_EQ(pointGroupOf(QStringLiteral("一班"), many.mid(0, kPointsDrawn), true).points.size(), kPointsDrawn);
}

// 增值排序图: the schools highest first, each with its interval as an upright
// bar from 下限 to 上限, its shrunken value beside it and 0 marked.
TEST_F(ValueAddedCharts, RankingShowsEveryUnitWithItsIntervalAndShrunkenValue)
{
    ChartWindow *window = openOn("增值排序图", "总分", 0);
    const RankedEstimates *ranking = drawn<RankedEstimates>(window);
    ASSERT_NE(ranking, nullptr) << window->findChild<QLabel *>("lblMessage")->text().toStdString();
    ASSERT_EQ(ranking->items.size(), 3);
    for (qsizetype i = 0; i < ranking->items.size(); ++i) {
        const RankedEstimate &e = ranking->items[i];
        SCOPED_TRACE(e.name.toStdString());
        if (i > 0) {
            // Equal values are allowed to follow each other in either order.
            EXPECT_GE(ranking->items[i - 1].value, e.value);
        }
        const QVariantList params{e.name};
        EXPECT_DOUBLE_EQ(
            e.low, scalar(db(), "SELECT 下限 FROM Zzpjb WHERE 科目 = '总分' AND 层级 = '学校' AND 学校 = ?", params)
                       .toDouble());
        EXPECT_DOUBLE_EQ(
            e.beside,
            scalar(db(), "SELECT 收缩增值 FROM Zzpjb WHERE 科目 = '总分' AND 层级 = '学校' AND 学校 = ?", params)
                .toDouble());
    }
    QChart *chart = window->chart();
    ASSERT_NE(chart, nullptr);
    const QList<QLineSeries *> bars = seriesOf<QLineSeries>(chart, QStringLiteral("interval"));
    ASSERT_EQ(bars.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Each interval is a series of two points at the unit's rank, counted from 0: the lower
        // end first, then the upper.
        EXPECT_EQ(bars[i]->at(0).x(), i);
        EXPECT_DOUBLE_EQ(bars[i]->at(0).y(), ranking->items[i].low);
        EXPECT_DOUBLE_EQ(bars[i]->at(1).y(), ranking->items[i].high);
    }
    const QList<QScatterSeries *> beside = seriesOf<QScatterSeries>(chart, QStringLiteral("beside"));
    ASSERT_EQ(beside.size(), 1);
    EXPECT_EQ(beside[0]->count(), 3);
    // The estimates may be spread over several series, so their points are added up; only the
    // total has to match the three schools.
    int estimates = 0;
    for (QScatterSeries *s : seriesOf<QScatterSeries>(chart, QStringLiteral("estimate")))
        estimates += s->count();
    EXPECT_EQ(estimates, 3);
    const QList<QLineSeries *> zero = seriesOf<QLineSeries>(chart, QStringLiteral("zeroLine"));
    ASSERT_EQ(zero.size(), 1);
    EXPECT_EQ(zero[0]->at(0).y(), 0);
    EXPECT_EQ(zero[0]->at(1).y(), 0);

    // One school's classes, and its teachers.
    const QString school = firstSchool();
    // The same window is switched to another choice, which replaces its data; the old ranking
    // pointer must not be read after this.
    window->showChoice(QStringLiteral("增值排序图"), QStringLiteral("数学"), 1, school);
    ranking = drawn<RankedEstimates>(window);
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(ranking->items.size(), 4);
    EXPECT_TRUE(ranking->title.startsWith(school + "各班数学")) << ranking->title.toStdString();
    EXPECT_EQ(seriesOf<QLineSeries>(window->chart(), QStringLiteral("interval")).size(), 4);
    window->showChoice(QStringLiteral("增值排序图"), QStringLiteral("数学"), 2, school);
    ranking = drawn<RankedEstimates>(window);
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(ranking->items.size(),
              number("SELECT count(*) FROM Zzpjb WHERE 科目 = '数学' AND 层级 = '教师' AND 学校 = ?", {school}));
}

// 等级转移表: the 25 cells of a school shaded by their counts, each count
// written in its cell, the counts adding up to the school's matched students.
TEST_F(ValueAddedCharts, TransitionTableShadesItsTwentyFiveCells)
{
    const QString school = firstSchool();
    ChartWindow *window = openOn("等级转移表", "语文", 1, school);
    const ShadedCounts *grid = drawn<ShadedCounts>(window);
    ASSERT_NE(grid, nullptr) << window->findChild<QLabel *>("lblMessage")->text().toStdString();
    const int matched =
        number("SELECT 匹配人数 FROM Zzpjb WHERE 科目 = '语文' AND 层级 = '学校' AND 学校 = ?", {school});
    // The grid's total is checked against the matched count held in the evaluation table, while
    // the cells come from the transition table, so the two tables have to agree.
    EXPECT_EQ(grid->total(), matched);
    // Levels count from 1 and indices from 0, with the entry level first: counts[0][0] holds those
    // who went from level 1 to level 1.
    EXPECT_EQ(grid->counts[0][0],
              number("SELECT 人数 FROM Zzzyb WHERE 科目 = '语文' AND 层级 = '学校' AND 学校 = ? AND 入口等级 = 1 "
                     "AND 出口等级 = 1",
                     {school}));
    QChart *chart = window->chart();
    ASSERT_NE(chart, nullptr);
    const QList<QAreaSeries *> cells = seriesOf<QAreaSeries>(chart, QStringLiteral("cell"));
    ASSERT_EQ(cells.size(), 25);
    int sum = 0;
    for (QAreaSeries *cell : cells) {
        const int count = cell->property("count").toInt();
        sum += count;
        const QColor fill = cell->brush().color();
        // Several cells may share the largest count, and each of them must then be dark.
        if (count == grid->largest()) {
            EXPECT_LT(fill.lightnessF(), 0.4) << cell->name().toStdString();
        }
        if (count == 0) {
            EXPECT_EQ(fill, QColor(Qt::white)) << cell->name().toStdString();
        }
    }
    EXPECT_EQ(sum, matched);
    // The second cell is entry level 1, exit level 2, so the exit level runs fastest. Reading with
    // value(0) gives an empty string, and a failed comparison instead of a crash, if the property
    // is missing.
    EXPECT_EQ(cells[1]->property("hoverTexts").toStringList().value(0),
              QStringLiteral("入口等级 1 → 出口等级 2：%1 人").arg(grid->counts[0][1]));
    // Each count written once, in the middle of its cell.
    int written = 0;
    for (QGraphicsItem *item : chart->childItems()) {
        auto *text = dynamic_cast<QGraphicsSimpleTextItem *>(item);
        // The chart has other child items, such as its title; the labels of the cells are told
        // apart by the tag under key 0.
        if (!text || text->data(0).toString() != QStringLiteral("cellCount"))
            continue;
        // A cell without students adds 0 whether or not its label is written, so the sum has to
        // equal the matched students either way.
        written += text->text().toInt();
        EXPECT_TRUE(chart->plotArea().contains(text->sceneBoundingRect().center()));
    }
    EXPECT_EQ(written, matched);

    // One class, and the region.
    window->showChoice(QStringLiteral("等级转移表"), QStringLiteral("语文"), 2, school);
    grid = drawn<ShadedCounts>(window);
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->title.startsWith(school + "1班")) << grid->title.toStdString();
    // The school is still passed, but at scope 0 it must not narrow the result: the total is that
    // of every matched student of the subject.
    window->showChoice(QStringLiteral("等级转移表"), QStringLiteral("语文"), 0, school);
    grid = drawn<ShadedCounts>(window);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->total(), number("SELECT count(*) FROM Zzxsb WHERE 科目 = '语文'"));
}

// The value-added window's 图表分析 opens the chart window on its tab's kind,
// with the filters' subject and school.
TEST_F(ValueAddedCharts, ValueAddedWindowOpensItsTabsChart)
{
    windows::openValueAdded(ctx);
    QWidget *window = windows::findOpen(QStringLiteral("frmValueAdded"));
    ASSERT_NE(window, nullptr);
    auto *subject = window->findChild<QComboBox *>(QStringLiteral("cboSubject"));
    auto *school = window->findChild<QComboBox *>(QStringLiteral("cboSchool"));
    // Both filters are set once, before the loop, and have to carry over to the chart window on
    // each of the three tabs.
    subject->setCurrentIndex(subject->findText(QStringLiteral("英语")));
    school->setCurrentIndex(school->findText(firstSchool()));
    const struct
    {
        int tab;
        const char *kind;
    } cases[] = {{0, "增值排序图"}, {1, "入口–出口散点图"}, {2, "等级转移表"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        window->findChild<QTabWidget *>(QStringLiteral("tabResults"))->setCurrentIndex(c.tab);
        window->findChild<QPushButton *>(QStringLiteral("cmdCharts"))->click();
        // Looked up again after each click, so the test holds whether the open chart window is
        // reused or replaced.
        auto *charts = qobject_cast<ChartWindow *>(windows::findOpen(QStringLiteral("frmChart")));
        ASSERT_NE(charts, nullptr);
        EXPECT_EQ(charts->findChild<QComboBox *>(QStringLiteral("cboKind"))->currentText(), QString::fromUtf8(c.kind));
        EXPECT_EQ(charts->findChild<QComboBox *>(QStringLiteral("cboSubject"))->currentText(), "英语");
        EXPECT_EQ(charts->findChild<QComboBox *>(QStringLiteral("cboSchool"))->currentText(), firstSchool());
        ASSERT_TRUE(charts->currentData().has_value())
            << charts->findChild<QLabel *>("lblMessage")->text().toStdString();
    }
}

// Without an evaluation each kind says to evaluate first instead of drawing.
TEST_F(ValueAddedCharts, WithoutAnEvaluationEachKindSaysToEvaluate)
{
    TempStore plain;
    // Filled through the database and not through the session as in SetUpTestSuite; this store
    // ends up with exam data but no evaluation.
    ASSERT_TRUE(loadDemoData(plain.db(), DemoRegionOptions{2, 2, 60, 3}).ok());
    ASSERT_TRUE(plain.session().loadSubjects().ok());
    AppContext other{&plain.session(), &dialogs};
    // Built directly instead of through the window registry, and declared after plain and other so
    // that it is destroyed before the store and context it works on.
    ChartWindow window(other);
    for (const char *kind : {"入口–出口散点图", "增值排序图", "等级转移表"}) {
        SCOPED_TRACE(kind);
        window.showChoice(QString::fromUtf8(kind), QStringLiteral("总分"), 0, {});
        EXPECT_FALSE(window.currentData().has_value());
        EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("lblMessage"))->text(), noValueAddedMessage());
    }
}
