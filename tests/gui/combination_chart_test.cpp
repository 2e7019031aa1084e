/*
 * Checks the chart of students per subject combination against the rows of Zhtjb, in a demo region
 * of 240 students. The fixture loads the region and opens the chart window; the test then picks a
 * scope and a measure and compares axis, bars, colours, legend and hover text with what stored()
 * reads in the same order. Both categories share one bar set, so the position of a bar tells which
 * category it belongs to. At the end the table is emptied to see the message shown in place of the
 * chart.
 */
#include "TestData.h"
#include "gui/ScriptedDialogs.h"

#include "app/DemoData.h"
#include "query/gui/ChartWindow.h"
#include "ui/Windows.h"

#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// The chart kind 组合人数 in the chart window, on a small 3+1+2 demo region.
class CombinationChartTest : public ::testing::Test
{
  protected:
    // The data is loaded before the window opens, and nothing is analysed here by a separate step:
    // the test reads Zhtjb straight after loadDemoData().
    void SetUp() override
    {
        DemoRegionOptions options;
        options.schools = 3;
        options.classesPerSchool = 2;
        options.students = 240;
        options.gaokao = QStringLiteral("3+1+2");
        ASSERT_TRUE(loadDemoData(store.session(), options).ok());
        windows::openCharts(ctx);
        window = static_cast<ChartWindow *>(windows::findOpen("frmChart"));
        ASSERT_NE(window, nullptr);
    }
    // Closes the window while the store and the dialogs it works with still exist.
    void TearDown() override { windows::closeAllTracked(); }

    void choose(const QString &combo, const QString &text)
    {
        auto *box = window->findChild<QComboBox *>(combo);
        ASSERT_NE(box, nullptr) << combo.toStdString();
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
    }
    // Returns the first set of the first bar series, or null when there is none. The chart itself
    // must exist.
    QBarSet *bars()
    {
        for (QAbstractSeries *series : window->chart()->series()) {
            if (auto *b = qobject_cast<QAbstractBarSeries *>(series))
                return b->barSets().value(0);
        }
        return nullptr;
    }
    QStringList categories()
    {
        for (QAbstractAxis *axis : window->chart()->axes(Qt::Horizontal)) {
            if (auto *c = qobject_cast<QBarCategoryAxis *>(axis))
                return c->categories();
        }
        return {};
    }
    // Hidden markers are passed over, so the list is what a user reads beside the chart.
    QStringList legend()
    {
        QStringList names;
        for (QLegendMarker *marker : window->chart()->legend()->markers()) {
            if (marker->isVisible())
                names << marker->label();
        }
        return names;
    }
    // Zhtjb's rows of a scope, 物理类 before 历史类, each in stored order.
    QStringList stored(const QString &scope, const QString &column)
    {
        // In SQLite the comparison gives 0 or 1, so rows of other categories sort before 历史类. A
        // column name cannot be bound as a parameter and is put into the text; the scope is bound.
        return columnTexts(
            store.db(),
            QStringLiteral("SELECT %1 FROM Zhtjb WHERE 学校 = ? ORDER BY 类别 = '历史类', rowid").arg(column), {scope});
    }

    TempStore store;
    ScriptedDialogs dialogs;
    AppContext ctx{&store.session(), &dialogs};
    ChartWindow *window = nullptr;
};

TEST_F(CombinationChartTest, BarsPerCombinationInTheColourOfTheirCategory)
{
    choose("cboKind", "组合人数");
    choose("cboScope", "全片");
    choose("cboMeasure", "人数");
    QBarSet *set = bars();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(categories(), stored("全片", "组合"));
    QList<double> counts;
    for (const QString &count : stored("全片", "人数"))
        counts << count.toDouble();
    // Equal lengths are needed before the loop indexes both lists.
    ASSERT_EQ(set->count(), counts.size());
    for (int i = 0; i < set->count(); ++i)
        EXPECT_EQ(set->at(i), counts[i]) << i;
    // 历史类's bars are the ones drawn in the second colour, named in the legend.
    const int physics =
        scalar(store.db(), "SELECT count(*) FROM Zhtjb WHERE 学校 = '全片' AND 类别 = '物理类'").toInt();
    // 物理类 comes first, so the bars from index physics to the end belong to 历史类. With 7 rows of 物理类
    // among 10, that is 7, 8 and 9.
    QList<int> history;
    for (int i = physics; i < set->count(); ++i)
        history << i;
    EXPECT_GT(physics, 0);
    QList<int> selected = set->selectedBars();
    // The second colour is the set's colour for selected bars. Their indexes come in no fixed
    // order, so they are sorted before the comparison.
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, history);
    EXPECT_EQ(legend(), (QStringList{"物理类", "历史类"}));
    // Bar 0 is the first 物理类 combination. The text is compared up to the share, which is left
    // open.
    Q_EMIT set->hovered(true, 0);
    EXPECT_TRUE(window->findChild<QLabel *>("lblHover")
                    ->text()
                    .startsWith(QStringLiteral("全片 物理类 %1：%2 人，占 ")
                                    .arg(stored("全片", "组合").first(), stored("全片", "人数").first())))
        << window->findChild<QLabel *>("lblHover")->text().toStdString();

    // One school's shares.
    const QString school = scalar(store.db(), "SELECT 学校 FROM Bjxxb ORDER BY rowid").toString();
    choose("cboScope", "一所学校");
    choose("cboSchool", school);
    choose("cboMeasure", "占比(%)");
    // The choices above redraw the chart, so the set is fetched again and the old pointer is not
    // used.
    set = bars();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(categories(), stored(school, "组合"));
    EXPECT_EQ(set->at(0), stored(school, "占比").first().toDouble());
    EXPECT_EQ(window->chart()->title(), school + "各选科组合人数占比");

    // Without the 新高考 analysis the window says which item to run.
    ASSERT_TRUE(store.db().exec("DELETE FROM Zhtjb").ok());
    // Deleting rows does not tell the window anything. The measure stood at 占比(%), so this is a
    // real change and makes it read the emptied table.
    choose("cboMeasure", "人数");
    EXPECT_TRUE(window->findChild<QLabel *>("lblMessage")->text().contains("新高考赋分与类别排名"))
        << window->findChild<QLabel *>("lblMessage")->text().toStdString();
}

} // namespace
