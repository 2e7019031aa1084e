#include "SampleRegion.h"
#include "TestData.h"
#include "TwoExams.h"

#include "exchange/Workbook.h"
#include "gaokao/GaokaoRegistration.h"
#include "gaokao/GaokaoSettings.h"
#include "gaokao/Selections.h"
#include "stats/AnalysisRun.h"
#include "stats/BandSettings.h"

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

SheetData sheetOf(const QList<QStringList> &rows)
{
    SheetData sheet;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            sheet.set(r, c, Cell::fromText(rows[r][c]));
    }
    return sheet;
}

const QString kZfmcbRow = QStringLiteral("SELECT 考号||'|'||coalesce(总分,'-')||'|'||coalesce(片名次,'-')||'|'||"
                                         "coalesce(校名次,'-')||'|'||coalesce(班名次,'-')||'|'||coalesce(类别,'-') "
                                         "FROM Zfmcb ORDER BY rowid");

// A small 3+1+2 region. One grade over every taker turns a raw score of 40 …
// 100 into the same 赋分 scale (as the 新高考 core test works it out):
//   物理类 k01 410, k04 410, k02 230; 历史类 k03 415, k06 270.
// 戊 (k05) and 庚 (k07) have no Xkb row; 庚 sat every subject, so his raw
// total 460 exists and would top a band if it were counted.
class GaokaoTotals : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        region.setSubjects({subject("语文", 150, 120, 90), subject("物理", 100, 80, 60), subject("历史", 100, 80, 60),
                            subject("化学", 100, 80, 60), subject("生物", 100, 80, 60), subject("政治", 100, 80, 60),
                            subject("地理", 100, 80, 60)});
        region.addClass("一中", "1班", 60, 55, 2, {}, "张");
        region.addClass("一中", "2班", 60, 55, 1, {}, "李");
        region.addClass("二中", "1班", 60, 55, 4, {}, "王");
        //                                   语文  物理  历史  化学  生物  政治  地理
        region.addStudent("一中", "1班", "k01", "甲", {120, 90, {}, 80, 70, {}, {}});
        region.addStudent("一中", "1班", "k02", "乙", {110, 80, {}, 60, {}, {}, {}});
        region.addStudent("一中", "2班", "k03", "丙", {130, {}, 85, 50, {}, 70, 75});
        region.addStudent("二中", "1班", "k04", "丁", {120, 90, {}, 80, 70, {}, {}});
        region.addStudent("二中", "1班", "k05", "戊", {100, 50, {}, 50, 50, {}, {}});
        region.addStudent("二中", "1班", "k06", "己", {100, {}, 60, 70, {}, {}, 65});
        region.addStudent("二中", "1班", "k07", "庚", {100, 60, 60, 60, 60, 60, 60});
        ASSERT_TRUE(setGaokaoMode(db(), GaokaoMode::FirstAndSecond, {}, {}, {}).ok());
        ASSERT_TRUE(replaceGradeRules(db(), {{"A", 10000, 100, 40}}).ok());
        int written = 0;
        ASSERT_TRUE(importSelectionSheet(db(),
                                         sheetOf({{"考号", "选科"},
                                                  {"k01", "物化生"},
                                                  {"k02", "物化生"},
                                                  {"k03", "史政地"},
                                                  {"k04", "物化生"},
                                                  {"k06", "史化地"}}),
                                         &written)
                        .ok());
        ASSERT_TRUE(replaceTotalBandPoints(db(), {"750", "400", "300", "0"}).ok());
        ASSERT_TRUE(buildTotalBandCountTables(db()).ok());
        ASSERT_TRUE(loadSubjects(db(), &subjects).ok());
    }
    Database &db() { return store.db(); }
    Status run(const QSet<RunItem> &items, HeadCountBasis basis = HeadCountBasis::Sat)
    {
        return runAnalysis(db(), subjects, {basis, items}, {});
    }

    TempStore store;
    SampleRegion region{store.db()};
    SubjectList subjects;
};

} // namespace

// Each student's 新高考 总分 ranked within his 类别: k01 and k04 share 物理类's
// first place, k02 comes third; a student without Xkb keeps his raw total
// (k07) or none (k05) and no rank.
TEST_F(GaokaoTotals, TotalScoreTableRanksWithinTheCategory)
{
    ASSERT_TRUE(run({RunItem::TotalRank}).ok());
    EXPECT_EQ(db().columnNames("Zfmcb").last(), "类别");
    EXPECT_EQ(columnTexts(db(), kZfmcbRow),
              QStringList({"k01|410|1|1|1|物理类", "k02|230|3|2|2|物理类", "k03|415|1|1|1|历史类",
                           "k04|410|1|1|1|物理类", "k05|-|-|-|-|-", "k06|270|2|1|1|历史类", "k07|460|-|-|-|-"}));
    // The subject columns keep the raw scores, the head teacher is there.
    EXPECT_EQ(columnTexts(db(), "SELECT 化学||'|'||班主任 FROM Zfmcb WHERE 考号 = 'k02'"), QStringList({"60|张"}));

    // The 新高考 item, run with it or alone, agrees student by student.
    ASSERT_TRUE(run({RunItem::TotalRank, gaokaoRunItem()}).ok());
    const QString agree = QStringLiteral("SELECT count(*) FROM Zfmcb z JOIN Xkcjb x ON x.考号 = z.考号 WHERE "
                                         "z.总分 IS x.总分 AND z.片名次 IS x.片名次 AND z.校名次 IS x.校名次 AND "
                                         "z.班名次 IS x.班名次 AND z.类别 IS x.类别");
    EXPECT_EQ(scalar(db(), agree).toInt(), 5);
}

// The averages and bands count the 新高考 总分 of the students of both 类别,
// and no one outside them: 一中 (410 + 230 + 415) / 3, 二中 (410 + 270) / 2.
TEST_F(GaokaoTotals, AveragesAndBandsOverBothCategories)
{
    ASSERT_TRUE(run({RunItem::SchoolTotal, RunItem::ClassTotal, RunItem::TotalBands}).ok());
    EXPECT_EQ(rowTexts(db(), "SELECT * FROM Xzfsjfb"), QStringList({"一中|120|110|3|351.67|1", "二中|60|55|2|340|2"}));
    EXPECT_EQ(rowTexts(db(), "SELECT * FROM Bzfsjfb"),
              QStringList({"一中|1班|张|60|55|2|320|3", "一中|2班|李|60|55|1|415|1", "二中|1班|王|60|55|2|340|2"}));
    // 含750—400含 holds 410, 410 and 415; 300—0含 230 and 270; 庚's 460 is in none.
    EXPECT_EQ(rowTexts(db(), "SELECT * FROM Zffdfstjb"),
              QStringList({"一中|1班|张|60|55|2|1|0|1", "一中|2班|李|60|55|1|1|0|0", "二中|1班|王|60|55|2|1|0|1"}));
    EXPECT_EQ(rowTexts(db(), "SELECT * FROM XZffdfstjb"), QStringList({"一中|120|110|3|2|0|1", "二中|60|55|2|1|0|1"}));
    // Built for the bands alone, Zfmcb has the totals and 类别 without ranks.
    EXPECT_EQ(columnTexts(db(), kZfmcbRow).first(), "k01|410|-|-|-|物理类");

    // On a head-count basis the 新高考 总分 is divided by the class records' counts.
    ASSERT_TRUE(run({RunItem::SchoolTotal}, HeadCountBasis::Evaluated).ok());
    EXPECT_EQ(columnTexts(db(), "SELECT 总分平均分 FROM Xzfsjfb"), QStringList({"9.59", "12.36"}));
}

// Without 选科 settings the same region is an ordinary exam again: raw totals
// over every subject, one region, no 类别 column.
TEST_F(GaokaoTotals, WithoutSelectionSettingsTheRawTotalsStand)
{
    ASSERT_TRUE(switchGaokaoOff(db()).ok());
    ASSERT_TRUE(run({RunItem::TotalRank, RunItem::SchoolTotal, RunItem::TotalBands}).ok());
    EXPECT_FALSE(db().columnNames("Zfmcb").contains("类别"));
    EXPECT_EQ(columnTexts(db(), "SELECT 考号||'|'||总分||'|'||片名次 FROM Zfmcb WHERE 总分 IS NOT NULL"),
              QStringList({"k07|460|1"}));
    EXPECT_EQ(rowTexts(db(), "SELECT * FROM XZffdfstjb"), QStringList({"一中|120|110|3|0|0|0", "二中|60|55|4|1|0|0"}));
}

// Incomplete 新高考 settings fail the total-score items with the reason and
// leave their tables as they were.
TEST_F(GaokaoTotals, MissingGradesFailTheTotalItems)
{
    ASSERT_TRUE(run({RunItem::TotalRank}).ok());
    const QStringList before = columnTexts(db(), kZfmcbRow);
    ASSERT_TRUE(db().exec("DELETE FROM Ffszb").ok());
    const Status s = run({RunItem::TotalRank});
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(s.message().contains("还没有设置赋分等级")) << s.message().toStdString();
    EXPECT_EQ(columnTexts(db(), kZfmcbRow), before);
}
