/*
 * Checks how the average total score of schools and classes is worked out, ranked and stored for a
 * chosen head count. Each test fills a temporary store with subjects, classes and students, runs
 * the school calculation and then the class calculation, and reads Xzfsjfb and Bzfsjfb back with
 * SQL. The average and its rank are compared as one text, so a wrong value in either column fails
 * the same check.
 */
#include "SampleRegion.h"
#include "TestData.h"

#include "stats/TotalAverages.h"

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// The average and its rank, empty ones (缺考：不排名) as "-".
const char *averageSql = "iif(总分平均分 IS NULL,'-',printf('%.2f',总分平均分))||'/'||coalesce(平均分排名,'-')";

} // namespace

TEST(StatsTotalAverages, SchoolDivisorFollowsTheBasis)
{
    TempStore store;
    SampleRegion region(store.db());
    region.setSubjects({subject("语文", 100, 90, 60), subject("数学", 100, 90, 60)});
    // Three classes, the third without any score row.
    region.addClass("一中", "1班", 5, 4, 2, {}, "赵");
    region.addClass("一中", "2班", 5, 4, 2, {}, "钱");
    // 3班 has no students with scores but still counts in the school's divisors: 5+5+10 = 20 and
    // 4+4+8 = 16.
    region.addClass("一中", "3班", 10, 8, QVariant(), {}, "孙");
    region.addStudent("一中", "1班", "1", "a", {80, 70});
    // The half point puts two school averages exactly on a rounding half: 600.5/20 = 30.025 is
    // expected as 30.03, and 600.5/4 = 150.125 as 150.13.
    region.addStudent("一中", "1班", "2", "b", {60, 90.5});
    region.addStudent("一中", "2班", "3", "c", {100, 100});
    region.addStudent("一中", "2班", "4", "d", {50, 50});
    // 1班 300.5 (75.125 per head: the half goes up), 2班 300; the school 600.5 over: 学生基数 20, 参评人数 16, 参考人数
    // 4 named rows.
    const struct
    {
        HeadCountBasis basis;
        const char *school;
        QStringList classes;
    } cases[] = {
        {HeadCountBasis::Enrolled, "30.03/1", {"1班|60.10/1", "2班|60.00/2"}},
        {HeadCountBasis::Evaluated, "37.53/1", {"1班|75.13/1", "2班|75.00/2"}},
        {HeadCountBasis::Sat, "150.13/1", {"1班|150.25/1", "2班|150.00/2"}},
    };
    // All three passes use the same store, so a run must replace the rows of the one before;
    // leftovers would lengthen the class list.
    for (const auto &c : cases) {
        SCOPED_TRACE(basisColumn(c.basis).toStdString());
        ASSERT_TRUE(calcSchoolTotalAverages(store.db(), region.subjects(), c.basis).ok());
        ASSERT_TRUE(calcClassTotalAverages(store.db(), region.subjects(), c.basis).ok());
        // The head counts stay the same under each basis; only the divisor changes.
        EXPECT_EQ(scalar(store.db(), "SELECT 学生基数||'|'||参评人数 FROM Xcprsb").toString(), "20|16");
        EXPECT_EQ(scalar(store.db(), QStringLiteral("SELECT 学校||'|'||学生基数||'|'||参评人数||'|'||参考人数||'|'||%1 "
                                                    "FROM Xzfsjfb")
                                         .arg(averageSql))
                      .toString(),
                  QStringLiteral("一中|20|16|4|") + c.school);
        // A class without scores is absent; its head teacher comes along.
        EXPECT_EQ(columnTexts(store.db(), "SELECT 班级||'|'||班主任 FROM Bcprsb ORDER BY rowid"),
                  (QStringList{"1班|赵", "2班|钱", "3班|孙"}));
        EXPECT_EQ(
            columnTexts(store.db(), QStringLiteral("SELECT 班级||'|'||%1 FROM Bzfsjfb ORDER BY rowid").arg(averageSql)),
            c.classes);
    }
}

TEST(StatsTotalAverages, MissingSubjectGivesAnEmptyAverageWithoutRank)
{
    TempStore store;
    SampleRegion region(store.db());
    region.setSubjects({subject("语文", 100, 90, 60), subject("数学", 100, 90, 60)});
    // With one student per school and a count of 1, each average is simply that student's total.
    for (const char *school : {"A校", "B校", "C校", "D校", "E校"})
        region.addClass(school, "1班", 1, 1, 1);
    region.addStudent("A校", "1班", "1", "a", {90, 90});
    region.addStudent("B校", "1班", "2", "b", {85, 85});
    // 80+90 equals B校's 85+85 with different subject scores, so the tie is on the total; D校 then
    // takes rank 4, not 3.
    region.addStudent("C校", "1班", "3", "c", {80, 90});
    region.addStudent("D校", "1班", "4", "d", {80, 80});
    // Counting the missing score as zero would give 100.00/5 instead of an empty average.
    region.addStudent("E校", "1班", "5", "e", {100, QVariant()}); // no 数学 score at all
    ASSERT_TRUE(calcSchoolTotalAverages(store.db(), region.subjects(), HeadCountBasis::Evaluated).ok());
    ASSERT_TRUE(calcClassTotalAverages(store.db(), region.subjects(), HeadCountBasis::Evaluated).ok());
    // Ties share a rank across schools; classes of different schools too.
    const QStringList expected{"A校|180.00/1", "B校|170.00/2", "C校|170.00/2", "D校|160.00/4", "E校|-/-"};
    EXPECT_EQ(
        columnTexts(store.db(), QStringLiteral("SELECT 学校||'|'||%1 FROM Xzfsjfb ORDER BY rowid").arg(averageSql)),
        expected);
    // Each class is the only one in its school, so ranking within the school would make every
    // ranked class first.
    EXPECT_EQ(
        columnTexts(store.db(), QStringLiteral("SELECT 学校||'|'||%1 FROM Bzfsjfb ORDER BY rowid").arg(averageSql)),
        expected);
}

TEST(StatsTotalAverages, AveragesOfAThousandAndMoreAreStoredWhole)
{
    TempStore store;
    SampleRegion region(store.db());
    region.setSubjects({subject("甲", 600, 500, 400), subject("乙", 600, 500, 400)});
    region.addClass("一中", "1班", 2, 2, 2);
    // The totals 1050.5 and 1049.5 add up to 2100, which over 2 rows gives 1050.00.
    region.addStudent("一中", "1班", "1", "a", {600, 450.5});
    region.addStudent("一中", "1班", "2", "b", {599.5, 450});
    ASSERT_TRUE(calcSchoolTotalAverages(store.db(), region.subjects(), HeadCountBasis::Sat).ok());
    ASSERT_TRUE(calcClassTotalAverages(store.db(), region.subjects(), HeadCountBasis::Sat).ok());
    // A value stored as text with a thousands separator would show here, since SQLite's printf
    // reads '1,050.00' as 1.
    EXPECT_EQ(scalar(store.db(), QStringLiteral("SELECT %1 FROM Xzfsjfb").arg(averageSql)).toString(), "1050.00/1");
    EXPECT_EQ(scalar(store.db(), QStringLiteral("SELECT %1 FROM Bzfsjfb").arg(averageSql)).toString(), "1050.00/1");
}

TEST(StatsTotalAverages, ZeroBasisLeavesTheAverageEmptyAndSaysWhich)
{
    TempStore store;
    SampleRegion region(store.db());
    region.setSubjects({subject("语文", 100, 90, 60)});
    // A student with a score but 学生基数 0: there is a total to divide, but nothing to divide it by.
    region.addClass("一中", "1班", 0, 0, 1);
    region.addClass("二中", "1班", 2, 2, 1);
    region.addStudent("一中", "1班", "1", "a", {90});
    region.addStudent("二中", "1班", "2", "b", {90});
    QStringList notices;
    ASSERT_TRUE(calcSchoolTotalAverages(store.db(), region.subjects(), HeadCountBasis::Enrolled, &notices).ok());
    ASSERT_TRUE(calcClassTotalAverages(store.db(), region.subjects(), HeadCountBasis::Enrolled, &notices).ok());
    // 二中 gets 90/2 = 45.00 and rank 1, so the empty average ahead of it takes up no place.
    EXPECT_EQ(columnTexts(store.db(), QStringLiteral("SELECT %1 FROM Xzfsjfb ORDER BY rowid").arg(averageSql)),
              (QStringList{"-/-", "45.00/1"}));
    // Both calls append to the same list, the school's notice first; a zero divisor is reported
    // here while the calls still return ok.
    EXPECT_EQ(notices, (QStringList{"一中：学生基数为0，总分平均分无法计算，已留空！",
                                    "一中 1班：学生基数为0，总分平均分无法计算，已留空！"}));
}
