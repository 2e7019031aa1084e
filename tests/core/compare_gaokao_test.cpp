#include "SampleRegion.h"
#include "TwoExams.h"

#include "compare/ExamArchive.h"
#include "compare/ExamComparison.h"
#include "compare/ProgressChart.h"
#include "exchange/Workbook.h"
#include "gaokao/GaokaoAnalysis.h"
#include "gaokao/GaokaoSettings.h"
#include "gaokao/Selections.h"
#include "store/Database.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tessarin;
using namespace tessarin::test;

namespace {

const SubjectList kSubjects{subject("语文", 150, 120, 90), subject("物理", 100, 80, 60), subject("历史", 100, 80, 60),
                            subject("化学", 100, 80, 60),  subject("生物", 100, 80, 60), subject("政治", 100, 80, 60),
                            subject("地理", 100, 80, 60)};
const QList<ExamClass> kClasses{{"一中", "1班", {}, "张老师"}, {"二中", "1班", {}, "李老师"}};

// A 3+1+2 exam of five students: one grade over every taker, so a 再选
// subject's highest raw score gives 100 and its lowest 40, linearly between.
void fillGaokaoExam(Database &db, const QList<ExamStudent> &students, const QList<QStringList> &choices)
{
    fillExam(db, kSubjects, kClasses, students);
    ASSERT_TRUE(setGaokaoMode(db, GaokaoMode::FirstAndSecond, {}, {}, {}).ok());
    ASSERT_TRUE(replaceGradeRules(db, {{"A", 10000, 100, 40}}).ok());
    SheetData sheet;
    sheet.set(0, 0, Cell::fromText("考号"));
    sheet.set(0, 1, Cell::fromText("选科"));
    for (int r = 0; r < choices.size(); ++r) {
        sheet.set(r + 1, 0, Cell::fromText(choices[r][0]));
        sheet.set(r + 1, 1, Cell::fromText(choices[r][1]));
    }
    int written = 0;
    ASSERT_TRUE(importSelectionSheet(db, sheet, &written).ok());
    const Status s = computeGaokao(db);
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
}

// Earlier: 物理类 甲 390, 戊 300, 乙 280; 历史类 丙 395, 丁 240.
// Now 戊 has moved to 历史类: 物理类 乙 415, 甲 250; 历史类 丁 395, 戊 310, 丙 240.
class GaokaoComparison : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        //                                              语文 物理 历史 化学 生物 政治 地理
        fillGaokaoExam(earlier.db(),
                       {{"k01", "甲", "一中", "1班", {100, 90, {}, 80, 70, {}, {}}},
                        {"k02", "乙", "一中", "1班", {120, 80, {}, 60, 50, {}, {}}},
                        {"k03", "丙", "二中", "1班", {110, {}, 85, {}, {}, 70, 75}},
                        {"k04", "丁", "二中", "1班", {100, {}, 60, {}, {}, 50, 55}},
                        {"k05", "戊", "二中", "1班", {90, 70, {}, 70, 60, {}, {}}}},
                       {{"k01", "物化生"}, {"k02", "物化生"}, {"k03", "史政地"}, {"k04", "史政地"}, {"k05", "物化生"}});
        fillGaokaoExam(current.db(),
                       {{"k01", "甲", "一中", "1班", {90, 80, {}, 60, 50, {}, {}}},
                        {"k02", "乙", "一中", "1班", {120, 95, {}, 90, 80, {}, {}}},
                        {"k03", "丙", "二中", "1班", {100, {}, 60, {}, {}, 50, 55}},
                        {"k04", "丁", "二中", "1班", {110, {}, 85, {}, {}, 70, 75}},
                        {"k05", "戊", "二中", "1班", {100, {}, 70, {}, {}, 60, 65}}},
                       {{"k01", "物化生"}, {"k02", "物化生"}, {"k03", "史政地"}, {"k04", "史政地"}, {"k05", "史政地"}});
    }
    Status compare(const QString &path, ComparisonSummary *summary)
    {
        return compareWithEarlierExam(current.session(), path, KeyChoice::ExamNumber, summary);
    }

    TempStore current, earlier;
};

} // namespace

// 进退 of the total compares ranks within the 类别: 戊, who changed 类别,
// keeps both totals and ranks but has no 进退 of them, and is named.
TEST_F(GaokaoComparison, TotalsProgressWithinTheCategory)
{
    ComparisonSummary summary;
    const Status s = compare(earlier.session().databasePath(), &summary);
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
    Database &db = current.db();
    EXPECT_EQ(rowTexts(db,
                       "SELECT 考号, 上次总分, 本次总分, 上次片名次, 本次片名次, 片名次进退, 上次校名次, 本次校名次, "
                       "校名次进退, 上次标准分, 本次标准分, 标准分进退, 上次类别, 本次类别 FROM Grjtb ORDER BY rowid"),
              QStringList({"k02|280|415|3|1|2|2|1|1|-0.91|1|1.91|物理类|物理类",
                           "k01|390|250|1|2|-1|1|2|-1|1.39|-1|-2.39|物理类|物理类",
                           "k04|240|395|2|1|1|2|1|1|-1|1.26|2.26|历史类|历史类",
                           "k05|300|310|2|2||1|2||-0.49|-0.08||物理类|历史类",
                           "k03|395|240|1|3|-2|1|3|-2|1|-1.18|-2.18|历史类|历史类"}));
    // The subjects compare as always: 语文 by its own ranks.
    EXPECT_EQ(rowTexts(db, "SELECT 语文上次名次, 语文本次名次, 语文进退 FROM Grjtb WHERE 考号 = 'k05'"),
              QStringList({"5|3|2"}));
    // Risers and fallers of the total within the 类别; 戊 counts in neither.
    EXPECT_EQ(rowTexts(db, "SELECT 学校, 匹配人数, 进步人数, 退步人数 FROM Xjtb WHERE 科目 = '总分' ORDER BY rowid"),
              QStringList({"一中|2|1|1", "二中|3|1|1"}));
    // Each 类别's total from Lbtjb: 物理类 一中 335 → 332.5 against the region's
    // 323.33 → 332.5; 历史类 二中 317.5 → 315, the whole region. 戊 counts in
    // 历史类 now, neither rising nor falling.
    EXPECT_EQ(rowTexts(db,
                       "SELECT 学校, 科目, 上次平均分, 本次平均分, 上次比均率, 本次比均率, 比均率进退, 上次排名, "
                       "本次排名, 排名进退, 匹配人数, 进步人数, 退步人数, 进步率 FROM Xjtb WHERE 科目 LIKE '%类总分' "
                       "ORDER BY rowid"),
              QStringList({"一中|物理类总分|335|332.5|103.61|100|-3.61|1|1|0|2|1|1|50",
                           "二中|历史类总分|317.5|315|100|100|0|1|1|0|3|1|1|33.33"}));
    EXPECT_EQ(rowTexts(db, "SELECT 班级, 教师, 科目, 匹配人数 FROM Bjtb WHERE 科目 LIKE '%类总分' ORDER BY rowid"),
              QStringList({"1班|张老师|物理类总分|2", "1班|李老师|历史类总分|3"}));
    // The chart 进退步 of the total: one series per 类别.
    Comparison chart;
    ASSERT_TRUE(loadProgressChart(db, {}, &chart).ok());
    ASSERT_EQ(chart.categories.size(), 2);
    EXPECT_EQ(chart.categories[0].category, "物理类");
    EXPECT_EQ(chart.categories[0].values[chart.names.indexOf("一中")], 0);
    EXPECT_TRUE(std::isnan(chart.categories[0].values[chart.names.indexOf("二中")]));
    EXPECT_EQ(chart.categories[1].category, "历史类");
    EXPECT_EQ(chart.categories[1].ranks[chart.names.indexOf("二中")], 1);
    EXPECT_EQ(summary.categoryChanged, QStringList({"戊（k05，物理类→历史类）"}));
    const QString message = comparisonMessage(summary);
    EXPECT_TRUE(message.contains("有 1 名学生两次考试的类别不同，总分名次只在类别内可比，没有计算他们的总分进退："
                                 "戊（k05，物理类→历史类）。"))
        << message.toStdString();
    EXPECT_TRUE(message.contains("比较的是学生在本类别内的名次")) << message.toStdString();
}

// An archive of a 新高考 exam keeps its 选科 and 新高考 totals and compares
// within 类别; without the 新高考 totals it is refused, nothing written.
TEST_F(GaokaoComparison, ArchivedExamKeepsItsSelections)
{
    ASSERT_TRUE(archiveExam(earlier.session(), "高二期中", false).ok());
    const QString archived = archivePath(earlier.session(), "高二期中");
    {
        Status opened;
        auto copy = Database::open(archived, "quorvida", &opened, Database::OpenMode::ReadOnly);
        ASSERT_TRUE(copy);
        EXPECT_EQ(rowTexts(*copy, "SELECT count(*) FROM Xkb"), QStringList({"5"}));
        EXPECT_EQ(rowTexts(*copy, "SELECT count(*) FROM Xkcjb"), QStringList({"5"}));
    }
    ComparisonSummary summary;
    ASSERT_TRUE(compare(archived, &summary).ok());
    EXPECT_EQ(rowTexts(current.db(), "SELECT 片名次进退 FROM Grjtb WHERE 考号 = 'k02'"), QStringList({"2"}));

    const QStringList kept = rowTexts(current.db(), "SELECT * FROM Grjtb");
    ASSERT_TRUE(earlier.db().exec("DROP TABLE Xkcjb").ok());
    const Status s = compare(earlier.session().databasePath(), &summary);
    EXPECT_EQ(s.message(), "上次考试是新高考考试，还没有统计新高考总分和类别排名（分析项目“新高考赋分与类别排名”）！"
                           "\r\n\r\n没有进行比较。");
    EXPECT_EQ(rowTexts(current.db(), "SELECT * FROM Grjtb"), kept);
}

// A 新高考 exam against a traditional one, either way round: the subjects
// are compared, the totals are not, and the notice says why.
TEST_F(GaokaoComparison, AgainstATraditionalExamOnlySubjects)
{
    TempStore traditional;
    fillExam(traditional.db(),
             {subject("语文", 150, 120, 90), subject("物理", 100, 80, 60), subject("化学", 100, 80, 60)}, kClasses,
             {{"k01", "甲", "一中", "1班", {100, 90, 80}},
              {"k02", "乙", "一中", "1班", {120, 80, 60}},
              {"k05", "戊", "二中", "1班", {90, 70, 70}}});
    const struct
    {
        const char *what;
        TempStore &now, &before;
        const char *reason;
    } cases[] = {
        {"新高考 now", current, traditional, "本次考试是新高考考试，上次考试不是"},
        {"新高考 before", traditional, current, "上次考试是新高考考试，本次考试不是"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ComparisonSummary summary;
        const Status s =
            compareWithEarlierExam(c.now.session(), c.before.session().databasePath(), KeyChoice::ExamNumber, &summary);
        ASSERT_TRUE(s.ok()) << s.message().toStdString();
        Database &db = c.now.db();
        EXPECT_EQ(summary.compared, QStringList({"语文", "物理", "化学"}));
        EXPECT_TRUE(summary.totalsLeftOut.contains(QString::fromUtf8(c.reason))) << summary.totalsLeftOut.toStdString();
        EXPECT_TRUE(comparisonMessage(summary).contains("所以只比较了各科，没有比较总分和总分名次。"));
        EXPECT_EQ(rowTexts(db,
                           "SELECT count(*), count(上次总分), count(本次总分), count(片名次进退), count(标准分进退), "
                           "count(语文进退) FROM Grjtb"),
                  QStringList({"3|0|0|0|0|3"}));
        EXPECT_EQ(rowTexts(db, "SELECT DISTINCT 科目 FROM Xjtb ORDER BY rowid"), QStringList({"语文", "物理", "化学"}));
        EXPECT_FALSE(db.columnNames("Grjtb").contains("本次类别"));
    }
}
