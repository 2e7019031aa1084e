// The numbers of the 新高考 chart kinds, worked out by hand on a small region.
#include "SampleRegion.h"
#include "TestData.h"

#include "gaokao/GaokaoAnalysis.h"
#include "gaokao/GaokaoCharts.h"
#include "gaokao/GaokaoSettings.h"
#include "gaokao/Selections.h"
#include "store/Database.h"

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

class GaokaoChartData : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        region.setSubjects({subject("语文", 150, 120, 90), subject("物理", 100, 80, 60), subject("历史", 100, 80, 60),
                            subject("化学", 100, 80, 60), subject("生物", 100, 80, 60), subject("政治", 100, 80, 60),
                            subject("地理", 100, 80, 60)});
        region.addClass("一中", "1班", 60, 55, 2);
        region.addClass("二中", "1班", 60, 55, 2);
        //                                   语文  物理  历史  化学  生物  政治  地理
        region.addStudent("一中", "1班", "k01", "甲", {120, 90, {}, 80, 70, {}, {}});
        region.addStudent("一中", "1班", "k02", "乙", {110, 80, {}, 60, 70, {}, {}});
        region.addStudent("二中", "1班", "k03", "丙", {130, {}, 85, 80, {}, 70, {}});
        region.addStudent("二中", "1班", "k04", "丁", {40, {}, 60, 70, {}, {}, 65});
        ASSERT_TRUE(setGaokaoMode(db(), GaokaoMode::FirstAndSecond, {}, {}, {}).ok());
        // Half the takers in A (a single 赋分 range), half in B.
        ASSERT_TRUE(replaceGradeRules(db(), {{"A", 5000, 100, 81}, {"B", 5000, 80, 60}}).ok());
        std::vector<SelectionRow> rows{
            {2, "k01", "物化生"}, {3, "k02", "物化生"}, {4, "k03", "史化政"}, {5, "k04", "史化地"}};
        GaokaoSettings settings;
        ASSERT_TRUE(loadGaokaoSettings(db(), &settings).ok());
        int written = 0;
        ASSERT_TRUE(writeSelections(db(), settings, rows, "选科", &written).ok());
    }
    Database &db() { return store.db(); }

    TempStore store;
    SampleRegion region{store.db()};
};

} // namespace

// 化学 takers 80, 60, 80, 70: N_A = 2 holds both 80s (Y₁ = Y₂ → 100); B holds
// 70 → 80 and 60 → 60. One point per distinct raw score, with its takers.
TEST_F(GaokaoChartData, ConversionCurveOfASubject)
{
    ConversionCurve curve;
    EXPECT_EQ(loadConversionCurve(db(), "化学", &curve).message(),
              "还没有进行新高考分析，请先在“数据分析”中选“新高考赋分与类别排名”进行分析！");
    QStringList notices;
    ASSERT_TRUE(computeGaokao(db(), &notices).ok());
    ASSERT_TRUE(loadConversionCurve(db(), "化学", &curve).ok());
    EXPECT_EQ(curve.title, "化学赋分对照");
    QStringList points;
    for (const ConversionPoint &p : curve.points)
        points << QStringLiteral("%1→%2 %3 %4").arg(p.raw).arg(p.converted).arg(p.grade).arg(p.students);
    EXPECT_EQ(points, QStringList({"60→60 B 1", "70→80 B 1", "80→100 A 2"}));
    QStringList grades;
    for (const ConversionGrade &g : curve.grades)
        grades << QStringLiteral("%1 %2-%3").arg(g.grade).arg(g.rawLow).arg(g.rawHigh);
    EXPECT_EQ(grades, QStringList({"A 80-80", "B 60-70"}));
    EXPECT_EQ(curve.xHigh, 100);
    EXPECT_EQ(curve.yLow, 60);
    EXPECT_EQ(curve.yHigh, 100);

    // 生物: two takers on one score, both in A.
    ASSERT_TRUE(loadConversionCurve(db(), "生物", &curve).ok());
    ASSERT_EQ(curve.points.size(), 1);
    EXPECT_EQ(curve.points[0].converted, 100);
    EXPECT_EQ(curve.points[0].students, 2);

    EXPECT_EQ(loadConversionCurve(db(), "物理", &curve).message(),
              "赋分对照只用于赋分的科目，请选择化学、生物、政治、地理之一！");
    // 政治 has one taker, 地理 one; a subject nobody took has nothing to draw.
    ASSERT_TRUE(db().exec("UPDATE Xkcjb SET 政治 = NULL, 政治赋分 = NULL").ok());
    EXPECT_EQ(loadConversionCurve(db(), "政治", &curve).message(), "政治没有选考的学生有成绩，没有可画的赋分！");
}

// 总分: 甲 120 + 90 + 100 + 100 = 410, 乙 110 + 80 + 60 + 100 = 350 (物理类);
// 丙 130 + 85 + 100 + 100 = 415, 丁 40 + 60 + 80 + 100 = 280 (历史类, 地理's
// one taker → 100). The top is 150 + 100 + 2 × 100 = 450: nine bins of 50.
TEST_F(GaokaoChartData, CategoryTotalsPerCategory)
{
    QStringList notices;
    ASSERT_TRUE(computeGaokao(db(), &notices).ok());
    ASSERT_EQ(columnTexts(db(), "SELECT 考号||':'||总分 FROM Xkcjb ORDER BY 考号"),
              QStringList({"k01:410", "k02:350", "k03:415", "k04:280"}));
    GroupedBars bars;
    ASSERT_TRUE(loadCategoryTotals(db(), {}, &bars).ok());
    EXPECT_EQ(bars.title, "全片各类别总分分布");
    EXPECT_EQ(bars.categories.size(), 9);
    EXPECT_EQ(bars.categories.first(), "0-50");
    EXPECT_EQ(bars.categories.last(), "400-450");
    ASSERT_EQ(bars.series.size(), 2);
    EXPECT_EQ(bars.series[0].name, "物理类（2 人）");
    EXPECT_EQ(bars.series[0].values, QList<double>({0, 0, 0, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(bars.series[1].name, "历史类（2 人）");
    EXPECT_EQ(bars.series[1].values, QList<double>({0, 0, 0, 0, 0, 1, 0, 0, 1}));

    // A school: only its students, and a 类别 without any is left out.
    ASSERT_TRUE(loadCategoryTotals(db(), {"二中", {}, 100, true}, &bars).ok());
    EXPECT_EQ(bars.title, "二中各类别总分分布");
    EXPECT_EQ(bars.categories, QStringList({"0-100", "100-200", "200-300", "300-400", "400-450"}));
    ASSERT_EQ(bars.series.size(), 1);
    EXPECT_EQ(bars.series[0].values, QList<double>({0, 0, 50, 0, 50}));
    EXPECT_EQ(loadCategoryTotals(db(), {"二中", "9班", 50, false}, &bars).message(),
              "二中9班没有有总分的学生，没有可画的分布！");
}
