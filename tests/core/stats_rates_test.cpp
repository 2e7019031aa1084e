/*
 * Runs the rate calculations on small hand-made regions and compares the stored rows with figures
 * worked out by hand. Each test opens its own temporary store, sets the subjects, adds classes and
 * students through SampleRegion, calls one or more calc functions with a head-count basis and
 * reads the result tables back with SQL. valuesSql and ranksSql join the three values and the
 * three ranks of a row into one text, so one comparison covers the row and NULL shows as "-". The
 * last tests make a calculation fail and check that the earlier rows survive.
 */
#include "SampleRegion.h"
#include "TestData.h"

#include "stats/RateSummaries.h"

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// 平均分|优秀率|及格率 with two decimals, empty values as "-".
const char *valuesSql =
    "iif(平均分 IS NULL,'-',printf('%.2f',平均分))||'|'||iif(优秀率 IS NULL,'-',printf('%.2f',优秀率))"
    "||'|'||iif(及格率 IS NULL,'-',printf('%.2f',及格率))";
// The three ranks, empty ones (缺考：不排名) as "-".
const char *ranksSql = "coalesce(平均分排名,'-')||'|'||coalesce(优秀率排名,'-')||'|'||coalesce(及格率排名,'-')";

} // namespace

// The same 40 scores are divided by three different head counts. The average is 3000/48 = 62.50,
// 3000/45 = 66.67 or 3000/40 = 75.00, and the excellent rate is 40/48 = 83.33, 40/45 = 88.89 or
// 40/40 = 100.00.
TEST(StatsRates, DivideByTheSumOfTheChosenBasis)
{
    TempStore store;
    SampleRegion region(store.db());
    // The numbers are full mark, excellent line and pass line. The pass line of 80 lies above the
    // excellent line of 75, so a 75 is excellent without being a pass, and swapping the two lines
    // would change the result.
    region.setSubjects({subject("语文", 100, 75, 80)});
    // The counts are 学生基数, 参评人数 and 参考人数 in that order; they differ so that dividing by the wrong
    // one shows.
    region.addClass("一中", "1班", 48, 45, 40, {"张"});
    for (int i = 0; i < 40; ++i)
        region.addStudent("一中", "1班", QString::number(i), "生", {75}); // sum 3000

    const struct
    {
        HeadCountBasis basis;
        const char *values;
    } cases[] = {
        {HeadCountBasis::Enrolled, "62.50|83.33|0.00"},
        {HeadCountBasis::Evaluated, "66.67|88.89|0.00"},
        {HeadCountBasis::Sat, "75.00|100.00|0.00"},
    };
    // The passes share one store, so each calculation must replace the rows of the pass before it.
    for (const auto &c : cases) {
        SCOPED_TRACE(basisColumn(c.basis).toStdString());
        QStringList notices;
        ASSERT_TRUE(calcRegionRates(store.db(), region.subjects(), c.basis, &notices).ok());
        ASSERT_TRUE(calcSchoolRates(store.db(), region.subjects(), c.basis, &notices).ok());
        ASSERT_TRUE(calcClassRates(store.db(), region.subjects(), c.basis, &notices).ok());
        ASSERT_TRUE(calcTeacherRates(store.db(), region.subjects(), c.basis, &notices).ok());
        EXPECT_TRUE(notices.isEmpty());
        for (const char *table : {"Pllyfb", "Xllyfb", "Bllyfb", "Jllyfb"}) {
            SCOPED_TRACE(table);
            // One school, class, teacher and subject leave a single row per table, so the query
            // needs no WHERE.
            EXPECT_EQ(scalar(store.db(), QStringLiteral("SELECT %1 FROM %2").arg(valuesSql, table)).toString(),
                      c.values);
            // The three head counts are stored whichever basis was chosen, and a group alone in
            // its scope ranks 1 even with a pass rate of 0.
            EXPECT_EQ(
                scalar(store.db(), QStringLiteral("SELECT 学生基数||'|'||参评人数||'|'||参考人数||'|'||%1 FROM %2")
                                       .arg(ranksSql, table))
                    .toString(),
                "48|45|40|1|1|1");
        }
    }
}

// Each class gets score rows only for its excellent students; the others exist just as part of
// 参评人数, which is the divisor. For 3班 that is 2 rows against a count of 3, so 66.67.
TEST(StatsRates, RatesRoundInDecimalHalvesAwayFromZero)
{
    TempStore store;
    SampleRegion region(store.db());
    region.setSubjects({subject("语文", 100, 90, 60)});
    // excellent / 参评人数: 1/2, 1/8, 2/3, 1/16 (6.25 exactly), 1/7 (14.2857…).
    const struct
    {
        const char *className;
        int evaluated;
        int excellent;
        const char *rate;
    } cases[] = {
        {"1班", 2, 1, "50.00"}, {"2班", 8, 1, "12.50"}, {"3班", 3, 2, "66.67"},
        {"4班", 16, 1, "6.25"}, {"5班", 7, 1, "14.29"},
    };
    // The exam number runs on across the classes, so the six students have the numbers 1 to 6
    // without a repeat.
    int number = 0;
    for (const auto &c : cases) {
        region.addClass("一中", c.className, c.evaluated, c.evaluated, c.excellent, {"张"});
        for (int i = 0; i < c.excellent; ++i)
            region.addStudent("一中", c.className, QString::number(++number), "生", {95});
    }
    ASSERT_TRUE(calcClassRates(store.db(), region.subjects(), HeadCountBasis::Evaluated).ok());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.className);
        // printf rounds by itself and would print 66.67 for a stored 66.6666 too, so the query
        // after this one tests the stored number.
        EXPECT_EQ(
            scalar(store.db(), "SELECT printf('%.2f', 优秀率) FROM Bllyfb WHERE 班级 = ?", {c.className}).toString(),
            c.rate);
        // Stored as the two-decimal number itself.
        EXPECT_EQ(
            scalar(store.db(), "SELECT 优秀率 = round(优秀率, 2) FROM Bllyfb WHERE 班级 = ?", {c.className}).toInt(),
            1);
    }
}

// Equal values share a rank and the next value skips the places used up: averages of 90, 85, 85,
// 80 rank 1, 2, 2, 4. In the excellent rate three schools share rank 1, so D校 and E校 both rank 4;
// in the pass rate four share it and E校 ranks 5.
TEST(StatsRates, TiesShareARankInEveryScopeAndEmptyValuesHaveNone)
{
    TempStore store;
    SampleRegion region(store.db());
    region.setSubjects({subject("语文", 100, 85, 60)});
    // Five schools, one class and one teacher each; averages 90, 85, 85, 80 and
    // one school without any 语文 score.
    const struct
    {
        const char *school;
        QVariant score;
        const char *values;
        const char *ranks;
    } cases[] = {
        {"A校", 90, "90.00|100.00|100.00", "1|1|1"}, {"B校", 85, "85.00|100.00|100.00", "2|1|1"},
        {"C校", 85, "85.00|100.00|100.00", "2|1|1"}, {"D校", 80, "80.00|0.00|100.00", "4|4|1"},
        {"E校", QVariant(), "-|0.00|0.00", "-|4|5"},
    };
    int number = 0;
    for (const auto &c : cases) {
        // E校 also has a 参评人数 of 1, so its rates are 0/1 = 0.00 and are ranked, while its average
        // has no score to work with and stays empty.
        region.addClass(c.school, "1班", 1, 1, 1, {QStringLiteral("师") + c.school});
        region.addStudent(c.school, "1班", QString::number(++number), "生", {c.score});
    }
    // The notices argument is spelled out as nullptr because default arguments do not apply to a
    // call through a function pointer.
    for (auto calc : {calcSchoolRates, calcClassRates, calcTeacherRates})
        ASSERT_TRUE(calc(store.db(), region.subjects(), HeadCountBasis::Evaluated, nullptr).ok());
    for (const char *table : {"Xllyfb", "Bllyfb", "Jllyfb"}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(table) + " " + c.school);
            EXPECT_EQ(
                scalar(store.db(),
                       QStringLiteral("SELECT %1||'/'||%2 FROM %3 WHERE 学校 = ?").arg(valuesSql, ranksSql, table),
                       {c.school})
                    .toString(),
                QStringLiteral("%1/%2").arg(c.values, c.ranks));
        }
        // Rows are numbered in the order of their group.
        EXPECT_EQ(columnTexts(store.db(), QStringLiteral("SELECT 序号 FROM %1 ORDER BY 学校").arg(table)),
                  (QStringList{"1", "2", "3", "4", "5"}));
    }
}

// Subjects are ranked by their plain average, not scaled by the full mark: 数学 with 85 out of 150
// stands above 物理 with 80 out of 100. 数学 and 英语 tie at rank 2, so 物理 takes rank 4.
TEST(StatsRates, RegionRanksTheSubjectsAgainstEachOther)
{
    TempStore store;
    SampleRegion region(store.db());
    region.setSubjects({subject("语文", 100, 90, 60), subject("数学", 150, 135, 90), subject("英语", 150, 135, 90),
                        subject("物理", 100, 90, 60)});
    region.addClass("一中", "1班", 2, 2, 2);
    region.addStudent("一中", "1班", "1", "甲", {95, 80, 85, 70});
    region.addStudent("一中", "1班", "2", "乙", {85, 90, 85, 90});
    ASSERT_TRUE(calcRegionRates(store.db(), region.subjects(), HeadCountBasis::Sat).ok());
    // The rows are numbered by subject name in code point order, not in the order given to
    // setSubjects.
    EXPECT_EQ(columnTexts(store.db(), "SELECT 科目||':'||printf('%.2f',平均分)||':'||平均分排名 FROM Pllyfb "
                                      "ORDER BY 序号"),
              (QStringList{"数学:85.00:2", "物理:80.00:4", "英语:85.00:2", "语文:90.00:1"}));
}

// A teacher's group is bound to one school: 张 teaches in 一中 and in 二中 and gets a separate row with
// its own class list in each.
TEST(StatsRates, TeacherClassListsPerSchool)
{
    TempStore store;
    SampleRegion region(store.db());
    region.setSubjects({subject("语文", 100, 90, 60)});
    region.addClass("一中", "1班", 1, 1, 1, {"张"});
    region.addClass("一中", "2班", 1, 1, 1, {"李"});
    region.addClass("一中", "3班", 1, 1, 0, {"张"}); // no scores: listed, not counted
    region.addClass("二中", "1班", 1, 1, 1, {"张"});
    region.addClass("二中", "2班", 1, 1, 1, {}); // no teacher: its group keeps an empty list
    // A teacher of eight classes: "[高一01班]" is 7 characters, eight are 56.
    for (int i = 1; i <= 8; ++i)
        region.addClass("三中", QStringLiteral("高一0%1班").arg(i), 1, 1, 1, {"王"});
    int number = 0;
    for (const char *school : {"一中", "二中"})
        for (const char *cls : {"1班", "2班"})
            region.addStudent(school, cls, QString::number(++number), "生", {80});
    for (int i = 1; i <= 8; ++i)
        region.addStudent("三中", QStringLiteral("高一0%1班").arg(i), QString::number(++number), "生", {80});

    ASSERT_TRUE(calcTeacherRates(store.db(), region.subjects(), HeadCountBasis::Evaluated).ok());
    // The list of 王 ends after seven whole entries, 49 characters, and the eighth class is left
    // out rather than cut inside its brackets. The head count still covers all eight. For 张 in 一中
    // it is 1, because 3班 has no scores.
    EXPECT_EQ(columnTexts(store.db(), "SELECT 学校||'|'||coalesce(任课教师,'-')||'|'||班级||'|'||参评人数 "
                                      "FROM Jllyfb ORDER BY 序号"),
              (QStringList{"一中|张|[1班][3班]|1", "一中|李|[2班]|1",
                           "三中|王|[高一01班][高一02班][高一03班]"
                           "[高一04班][高一05班][高一06班][高一07班]|8",
                           "二中|-||1", "二中|张|[1班]|1"}));
}

// A missing 参评人数 adds up to 0 for its group. The calculation still succeeds: 1班 keeps its row with
// empty values and ranks although it has a score of 95, and 2班 gets 50/2 = 25.00 and is ranked as
// if alone.
TEST(StatsRates, ZeroHeadCountLeavesTheGroupEmptyAndSaysWhich)
{
    TempStore store;
    SampleRegion region(store.db());
    region.setSubjects({subject("语文", 100, 90, 60)});
    region.addClass("一中", "1班", 10, QVariant(), 1, {"张"});
    region.addClass("一中", "2班", 10, 2, 1, {"李"});
    region.addStudent("一中", "1班", "1", "甲", {95});
    region.addStudent("一中", "2班", "2", "乙", {50});
    QStringList notices;
    ASSERT_TRUE(calcClassRates(store.db(), region.subjects(), HeadCountBasis::Evaluated, &notices).ok());
    EXPECT_EQ(
        columnTexts(store.db(),
                    QStringLiteral("SELECT 班级||'/'||%1||'/'||%2 FROM Bllyfb ORDER BY 序号").arg(valuesSql, ranksSql)),
        (QStringList{"1班/-|-|-/-|-|-", "2班/25.00|0.00|0.00/1|1|1"}));
    // The notice names the group by school, subject, teacher and class, and there is none for 2班.
    EXPECT_EQ(notices, QStringList{"一中 语文 张 1班：参评人数之和为0，平均分、优秀率和及格率无法计算，已留空！"});
}

// The first run must succeed, so that there are rows the failing run could damage.
TEST(StatsRates, FailureKeepsThePreviousResults)
{
    TempStore store;
    SampleRegion region(store.db());
    region.setSubjects({subject("语文", 100, 90, 60)});
    region.addClass("一中", "1班", 1, 1, 1, {"张"});
    region.addStudent("一中", "1班", "1", "甲", {95});
    ASSERT_TRUE(calcClassRates(store.db(), region.subjects(), HeadCountBasis::Evaluated).ok());
    // A subject without a score column makes the computation fail half-way.
    SubjectList broken = region.subjects();
    broken.append(subject("化学", 100, 90, 60));
    EXPECT_FALSE(calcClassRates(store.db(), broken, HeadCountBasis::Evaluated).ok());
    // 语文 can be computed in the second run as well, yet neither table may show a partial result:
    // Bllyfb holds the one old row and so does BBllyfb.
    EXPECT_EQ(columnTexts(store.db(), QStringLiteral("SELECT 科目||'/'||%1 FROM Bllyfb").arg(valuesSql)),
              QStringList{"语文/95.00|100.00|100.00"});
    EXPECT_EQ(scalar(store.db(), "SELECT count(*) FROM BBllyfb").toInt(), 1);
}

// A text written into the class table past its own check (one character too
// long) is not taken on trust: the engine checks the rows, refuses it naming
// its column, and the previous results stay.
TEST(StatsRates, TextTooLongForItsColumnIsRefusedAndNothingChanges)
{
    TempStore store;
    Database &db = store.db();
    SampleRegion region(db);
    region.setSubjects({subject("语文", 100, 90, 60)});
    region.addClass("一中", "1班", 1, 1, 1, {"张"});
    region.addStudent("一中", "1班", "1", "甲", {95});
    using Calc = Status (*)(Database &, const SubjectList &, HeadCountBasis, QStringList *);
    // The school calculation is not among the items; the three here write Pllyfb, Bllyfb and
    // Jllyfb.
    const struct
    {
        const char *table;
        Calc calc;
    } items[] = {{"Pllyfb", &calcRegionRates}, {"Bllyfb", &calcClassRates}, {"Jllyfb", &calcTeacherRates}};
    for (const auto &item : items)
        ASSERT_TRUE(item.calc(db, region.subjects(), HeadCountBasis::Evaluated, nullptr).ok()) << item.table;
    ASSERT_TRUE(db.execScript("PRAGMA ignore_check_constraints = ON; UPDATE Bjxxb SET 语文教师 = '七个字的名字啊'; "
                              "PRAGMA ignore_check_constraints = OFF;")
                    .ok());
    // The region calculation has to fail too, although a region row is no teacher's row: the name
    // reaches it through the class rows.
    for (const auto &item : items) {
        SCOPED_TRACE(item.table);
        const Status failed = item.calc(db, region.subjects(), HeadCountBasis::Evaluated, nullptr);
        ASSERT_FALSE(failed.ok());
        EXPECT_TRUE(failed.message().contains("任课教师")) << failed.message().toStdString();
        EXPECT_EQ(columnTexts(db, QStringLiteral("SELECT 科目||'/'||%1 FROM %2").arg(valuesSql, item.table)),
                  QStringList{"语文/95.00|100.00|100.00"});
    }
    // Both tables still hold the old name 张, so the refused name got into neither.
    EXPECT_EQ(columnTexts(db, "SELECT 任课教师 FROM BBllyfb UNION ALL SELECT 任课教师 FROM JJllyfb"),
              (QStringList{"张", "张"}));
}
