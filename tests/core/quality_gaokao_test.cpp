#include "SampleRegion.h"
#include "SheetRows.h"
#include "TestData.h"

#include "gaokao/GaokaoSettings.h"
#include "gaokao/Selections.h"
#include "quality/QualityAnalysis.h"
#include "quality/QualityRegistration.h"
#include "quality/QualitySettings.h"
#include "query/ReportPlan.h"
#include "stats/AnalysisRun.h"

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// A small 3+1+2 region under the 3+1+2 preset, every value below worked out
// by hand from the rules with exact fractions:
//   化学 takers 80, 60, 80, 70 → A 100, D 55, A 100, C 70 (丙's 50 is not
//   chosen, 戊 has no 选科); 生物 70, 70, 75 → B 71, 71, 85 (乙 is absent);
//   政治 and 地理 one taker each → B 85.
//   物理类 totals 甲 381, 乙 245, 丁 381; 历史类 丙 385, 己 357.
class GaokaoQuality : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        region.setSubjects({subject("语文", 150, 120, 90), subject("物理", 100, 80, 60), subject("历史", 100, 80, 60),
                            subject("化学", 100, 80, 60), subject("生物", 100, 80, 60), subject("政治", 100, 80, 60),
                            subject("地理", 100, 80, 60)});
        region.addClass("一中", "1班", 60, 55, 2);
        region.addClass("一中", "2班", 60, 55, 1);
        region.addClass("二中", "1班", 60, 55, 3);
        //                                   语文  物理  历史  化学  生物  政治  地理
        region.addStudent("一中", "1班", "k01", "甲", {120, 90, {}, 80, 70, {}, {}});
        region.addStudent("一中", "1班", "k02", "乙", {110, 80, {}, 60, {}, {}, {}});
        region.addStudent("一中", "2班", "k03", "丙", {130, {}, 85, 50, {}, 70, 75});
        region.addStudent("二中", "1班", "k04", "丁", {120, 90, {}, 80, 70, {}, {}});
        region.addStudent("二中", "1班", "k05", "戊", {100, 50, {}, 50, 50, {}, {}});
        region.addStudent("二中", "1班", "k06", "己", {112, {}, 90, 70, 75, {}, 10});
        ASSERT_TRUE(setGaokaoMode(db(), GaokaoMode::FirstAndSecond, {}, {}, "3+1+2").ok());
        // Entered 历史类 first: the tables still go by the 类别's order.
        ASSERT_TRUE(setCategoryLine(db(), "历史类", "本科线", 3605).ok());
        ASSERT_TRUE(setCategoryLine(db(), "物理类", "本科线", 3800).ok());
        ASSERT_TRUE(setCategoryLine(db(), "物理类", "特控线", 3900).ok());
        // A line of the traditional kind, which a 新高考 exam does not use.
        ASSERT_TRUE(replaceCutLines(db(), {{"本科线", "300"}}).ok());
        int written = 0;
        ASSERT_TRUE(importSelectionSheet(db(),
                                         textSheet({{"考号", "选科"},
                                                    {"k01", "物化生"},
                                                    {"k02", "物化生"},
                                                    {"k03", "史政地"},
                                                    {"k04", "物化生"},
                                                    {"k06", "史化生"}}),
                                         &written)
                        .ok());
        ASSERT_EQ(written, 5);
    }
    Database &db() { return store.db(); }
    QStringList rows(const QString &sql) { return columnTexts(db(), sql); }

    TempStore store;
    SampleRegion region{store.db()};
};

} // namespace

// Each student against his own 类别's lines; the schools and classes of a
// 类别 only; 临界生 within 临界分差 below their 类别's line, ranked within it.
TEST_F(GaokaoQuality, LinesAndNearStudentsPerCategory)
{
    ASSERT_TRUE(computeQuality(db(), region.subjects()).ok());
    EXPECT_EQ(db().columnNames("Sxtjb").first(), "类别");
    EXPECT_EQ(db().columnNames("Ljsb").first(), "类别");
    EXPECT_EQ(rows("SELECT 类别||'|'||名称||'|'||分数线||'|'||学校||'|'||coalesce(班级,'-')||'|'||实考人数||'|'||"
                   "上线人数||'|'||printf('%.2f',上线率)||'|'||临界人数 FROM Sxtjb ORDER BY rowid"),
              QStringList({
                  "物理类|本科线|380|全片|-|3|2|66.67|0",
                  "物理类|本科线|380|一中|-|2|1|50.00|0",
                  "物理类|本科线|380|二中|-|1|1|100.00|0",
                  "物理类|本科线|380|一中|1班|2|1|50.00|0",
                  "物理类|本科线|380|二中|1班|1|1|100.00|0",
                  "物理类|特控线|390|全片|-|3|0|0.00|2",
                  "物理类|特控线|390|一中|-|2|0|0.00|1",
                  "物理类|特控线|390|二中|-|1|0|0.00|1",
                  "物理类|特控线|390|一中|1班|2|0|0.00|1",
                  "物理类|特控线|390|二中|1班|1|0|0.00|1",
                  "历史类|本科线|360.5|全片|-|2|1|50.00|1",
                  "历史类|本科线|360.5|一中|-|1|1|100.00|0",
                  "历史类|本科线|360.5|二中|-|1|0|0.00|1",
                  "历史类|本科线|360.5|一中|2班|1|1|100.00|0",
                  "历史类|本科线|360.5|二中|1班|1|0|0.00|1",
              }));
    // The weakest subject among those he takes, a converted one by its 赋分:
    // 甲 and 丁's 生物 (Z −0.71 of 71, 71, 85) is below their 语文 (0.49);
    // 己's 化学 70 is Z −0.58 by 赋分 (raw −0.30, above his 语文 −0.35), and
    // his unchosen 地理 10 is no subject of his.
    EXPECT_EQ(
        rows("SELECT 类别||'|'||名称||'|'||分数线||'|'||学校||班级||'|'||考号||'|'||printf('%.1f',总分)||'|'||"
             "printf('%.1f',差距)||'|'||片名次||'|'||最弱学科 FROM Ljsb ORDER BY rowid"),
        QStringList({"物理类|特控线|390|一中1班|k01|381.0|9.0|1|生物", "物理类|特控线|390|二中1班|k04|381.0|9.0|1|生物",
                     "历史类|本科线|360.5|二中1班|k06|357.0|3.5|2|化学"}));
}

// The 标准分 of the total within the 类别 (物理类 381, 381, 245; 历史类 385,
// 357); a converted subject's of its 赋分 among its takers; none where a
// student does not take the subject or has no 选科.
TEST_F(GaokaoQuality, StandardScoresWithinCategoryAndAmongTakers)
{
    ASSERT_TRUE(computeQuality(db(), region.subjects()).ok());
    EXPECT_EQ(rows("SELECT 考号||'|'||iif(化学 IS NULL,'-',printf('%.2f',化学))||'|'||iif(地理 IS "
                   "NULL,'-',printf('%.2f',地理))||'|'||"
                   "iif(总分 IS NULL,'-',printf('%.2f',总分)) FROM Bzfb ORDER BY rowid"),
              QStringList({"k01|0.96|-|0.71", "k02|-1.35|-|-1.41", "k03|-|-|1.00", "k04|0.96|-|0.71", "k05|-|-|-",
                           "k06|-0.58|-|-1.00"}));
}

// A chosen subject's rows count its takers only; the total's row is over the
// 新高考 总分 of the students with a 选科 (full marks 150 + 100 + 2 × 100).
TEST_F(GaokaoQuality, SubjectRowsAmongTakers)
{
    ASSERT_TRUE(computeQuality(db(), region.subjects()).ok());
    const QString values = "科目||'|'||满分||'|'||实考人数||'|'||缺考人数||'|'||printf('%.2f',实考平均分)||'|'||"
                           "printf('%.2f',标准差)||'|'||最高分||'|'||最低分||'|'||中位数||'|'||低分人数||'|'||"
                           "printf('%.2f',难度)||'|'||printf('%.2f',区分度)||'|'||coalesce(全科及格率,'-')||'|'||"
                           "coalesce(全科优秀率,'-')";
    EXPECT_EQ(rows("SELECT " + values + " FROM Pzlfxb WHERE 科目 IN ('化学','生物','地理','总分') ORDER BY rowid"),
              QStringList({"化学|100|4|0|72.50|8.29|80|60|75|0|0.73|0.20|-|-",
                           "生物|100|3|1|71.67|2.36|75|70|70|0|0.72|0.05|-|-",
                           "地理|100|1|0|75.00|0.00|75|75|75|0|0.75|0.00|-|-",
                           "总分|450|5|0|349.80|53.33|385|245|381|0|0.78|0.31|80|0"}));
    // A school's and a class's rows alike: 二中's 化学 is 丁 80 and 己 70.
    EXPECT_EQ(rows("SELECT 学校||'|'||实考人数||'|'||缺考人数||'|'||实考平均分 FROM Xzlfxb WHERE 科目 = '化学' "
                   "ORDER BY rowid"),
              QStringList({"二中|2|0|75", "一中|2|0|70"}));
    EXPECT_EQ(rows("SELECT 学校||班级||'|'||实考人数||'|'||缺考人数 FROM Bzlfxb WHERE 科目 = '生物' ORDER BY rowid"),
              QStringList({"二中1班|2|0", "一中1班|1|1", "一中2班|0|0"}));
}

// The run computes ahead on a second core: the same tables as the item alone.
TEST_F(GaokaoQuality, TheRunGivesTheTablesOfTheItemAlone)
{
    ASSERT_TRUE(computeQuality(db(), region.subjects()).ok());
    const QStringList alone = rows("SELECT 类别||名称||学校||coalesce(班级,'')||上线人数||临界人数 FROM Sxtjb") +
                              rows("SELECT 考号||coalesce(总分,'-') FROM Bzfb");
    const RunOptions run{HeadCountBasis::Sat, {qualityRunItem()}};
    ASSERT_TRUE(runAnalysis(db(), region.subjects(), run, {}).ok());
    EXPECT_EQ(rows("SELECT 类别||名称||学校||coalesce(班级,'')||上线人数||临界人数 FROM Sxtjb") +
                  rows("SELECT 考号||coalesce(总分,'-') FROM Bzfb"),
              alone);
}

// The report's chapter on lines goes 类别 by 类别; a school's report names
// its students near their 类别's line.
TEST_F(GaokaoQuality, ReportChapterPerCategory)
{
    const RunOptions run{HeadCountBasis::Sat, {RunItem::Region, RunItem::School, RunItem::Class, qualityRunItem()}};
    ASSERT_TRUE(runAnalysis(db(), region.subjects(), run, {}).ok());
    for (const QString school : {"", "二中"}) {
        SCOPED_TRACE(school.toStdString());
        ReportOptions options;
        options.school = school;
        ReportPlan plan;
        ASSERT_TRUE(buildReportPlan(db(), region.subjects(), options, &plan).ok());
        QStringList headings, lines;
        QList<ReportTable> tables;
        bool inside = false;
        for (const ReportBlock &block : plan.blocks) {
            if (block.kind == ReportBlock::Kind::Heading && block.level == 1)
                inside = block.text.endsWith("上线与临界生");
            if (!inside)
                continue;
            if (block.kind == ReportBlock::Kind::Heading && block.level == 2)
                headings << block.text;
            else if (block.kind == ReportBlock::Kind::Paragraph && block.text.contains("（"))
                lines << block.text;
            else if (block.kind == ReportBlock::Kind::Table)
                tables << block.table;
        }
        EXPECT_EQ(headings, QStringList({"1. 物理类", "2. 历史类"}));
        EXPECT_EQ(lines.mid(lines.size() - 3),
                  QStringList({"本科线（380 分）", "特控线（390 分）", "本科线（360.5 分）"}));
        if (school.isEmpty()) {
            ASSERT_EQ(tables.size(), 3);
            EXPECT_EQ(tables[2].rows, QList<QStringList>({{"全片", "2", "1", "50.00", "1"},
                                                          {"一中", "1", "1", "100.00", "0"},
                                                          {"二中", "1", "0", "0.00", "1"}}));
        } else {
            // 二中 1班 holds 丁 (物理类) and 己 (历史类): each under his own lines.
            ASSERT_EQ(tables.size(), 5);
            EXPECT_EQ(tables[2].rows.value(0).value(1), "k04");
            EXPECT_EQ(tables[4].header.value(5), "类别内片名次");
            EXPECT_EQ(tables[4].rows, QList<QStringList>({{"1班", "k06", "己", "357.0", "3.5", "2", "化学"}}));
        }
    }
}

TEST_F(GaokaoQuality, BatchToolNamesTheCategoryLinesAndFiltersByCategory)
{
    ASSERT_TRUE(computeQuality(db(), region.subjects()).ok());
    store.session().closeConnection();
    CliRun run = runCli(store.dir(), {"quality-settings"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.endsWith("本次考试是新高考考试：上线与临界生按类别分数线统计（用 gaokao line 设置），"
                                 "上面的统一分数线不使用。\n类别分数线：历史类 本科线 360.5分\n"
                                 "类别分数线：物理类 本科线 380分\n类别分数线：物理类 特控线 390分\n"))
        << run.out.toStdString();
    run = runCli(store.dir(), {"query", "quality", "临界生", "--category", "历史类"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "类别,名称,分数线,学校,班级,考号,姓名,总分,差距,片名次,最弱学科\r\n"
                       "历史类,本科线,360.5,二中,1班,k06,己,357,3.5,2,化学\r\n");
}
