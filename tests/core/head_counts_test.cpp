/*
 * Checks the recount that derives each class's 参考人数 from the rows of the score table, and the
 * query that lists classes whose counts contradict each other. Tests enter classes and scores, run
 * the recount, then read the result from Bjxxb, the class table, and from BBjxxb, which holds the
 * counted classes. The recount runs either directly on the database or through an ExamSource as
 * used by an analysis run.
 */
#include "EditingData.h"

#include "stats/ExamImage.h"
#include "stats/HeadCounts.h"
#include "store/Database.h"

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

class HeadCounts : public ::testing::Test
{
  protected:
    void SetUp() override { setUpSubjects(store, {{QStringLiteral("语文"), 150, 120, 90}}); }

    // Adds count students with the numbers prefix0, prefix1 and so on, in one transaction. A
    // second call for the same class needs another prefix to keep the numbers apart.
    void addScores(const QString &school, const QString &className, int count, const QString &prefix = "s")
    {
        Transaction tx(db());
        for (int i = 0; i < count; ++i)
            insertScore(db(), school, className, prefix + QString::number(i), QStringLiteral("学生"), {80.0});
        ASSERT_TRUE(tx.commit().ok());
    }
    Database &db() { return store.db(); }
    // A class without counted scores gives a null value, which the tests tell apart from 0.
    QVariant satOf(const QString &school, const QString &className)
    {
        return scalar(db(), "SELECT 参考人数 FROM Bjxxb WHERE 学校 = ? AND 班级 = ?", {school, className});
    }
    QStringList breaches() { return columnTexts(db(), "SELECT 班级 FROM (" + headCountBreachQuery() + ")"); }

    TempStore store;
};

} // namespace

TEST_F(HeadCounts, CountsScoreRowsPerClassAndListsOnlyBreaches)
{
    insertClass(db(), "1", "一中", "1", 50, 48, 99); // typed 参考人数 is overwritten
    insertClass(db(), "2", "一中", "2", 50, 48);
    insertClass(db(), "3", "一中", "3", 50, 52); // 参评人数 > 学生基数, no scores
    insertClass(db(), "4", "一中", "4", 50, 48); // no scores, keeps the rule
    addScores("一中", "1", 45);
    addScores("一中", "2", 50);
    ASSERT_TRUE(recountActualCounts(db()).ok());

    EXPECT_EQ(satOf("一中", "1").toInt(), 45);
    EXPECT_EQ(satOf("一中", "2").toInt(), 50);
    EXPECT_TRUE(satOf("一中", "3").isNull());
    EXPECT_TRUE(satOf("一中", "4").isNull());
    // The counts must not rise from 学生基数 to 参评人数 to 参考人数. Class 2 has 50 sitting against 48, and
    // class 3 has 52 against 50; class 4 has no count and passes on its other two.
    EXPECT_EQ(breaches(), (QStringList{"2", "3"}));
    // Classes without scores get no row here, so two of the four appear.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM BBjxxb").toInt(), 2);
}

TEST_F(HeadCounts, NamelessAndUnmatchedScoreRowsAreNotCounted)
{
    insertClass(db(), "1", "一中", "1", 50, 48);
    addScores("一中", "1", 3);
    insertScore(db(), "一中", "1", "x1", QVariant(), {70.0});           // no 姓名
    insertScore(db(), "二中", "1", "x2", QStringLiteral("李"), {70.0}); // no such class
    insertScore(db(), "一中", "9", "x3", QStringLiteral("王"), {70.0});
    ASSERT_TRUE(recountActualCounts(db()).ok());
    EXPECT_EQ(satOf("一中", "1").toInt(), 3);
    EXPECT_EQ(columnTexts(db(), "SELECT 学校 || 班级 FROM BBjxxb"), QStringList{"一中1"});
}

// A recount replaces the earlier figures and does not add to them; the quote in the school name
// must not upset the matching.
TEST_F(HeadCounts, SecondRecountGivesTheSameCountsAndSchoolNamesWithQuotesMatch)
{
    insertClass(db(), "1", "O'Neil中学", "1", 50, 48);
    insertClass(db(), "2", "一中", "2", 50, 48);
    addScores("O'Neil中学", "1", 4);
    addScores("一中", "2", 2);
    ASSERT_TRUE(recountActualCounts(db()).ok());
    const QStringList first = columnTexts(db(), "SELECT 序号 || ':' || 参考人数 FROM BBjxxb ORDER BY 序号");
    ASSERT_TRUE(recountActualCounts(db()).ok());
    EXPECT_EQ(columnTexts(db(), "SELECT 序号 || ':' || 参考人数 FROM BBjxxb ORDER BY 序号"), first);
    EXPECT_EQ(first, (QStringList{"1:4", "2:2"}));
    EXPECT_EQ(satOf("O'Neil中学", "1").toInt(), 4);
}

TEST_F(HeadCounts, EmptyScoreTableLeavesEveryClassMissing)
{
    insertClass(db(), "1", "一中", "1", 50, 48, 30);
    ASSERT_TRUE(recountActualCounts(db()).ok());
    // The typed 30 is cleared, not kept, and a missing count is no breach.
    EXPECT_TRUE(satOf("一中", "1").isNull());
    EXPECT_TRUE(breaches().isEmpty());
}

TEST_F(HeadCounts, FailedRecountChangesNothing)
{
    insertClass(db(), "1", "一中", "1", 50, 48, 30);
    addScores("一中", "1", 5);
    // A class count that cannot be stored makes the whole recount fail.
    ASSERT_TRUE(db().exec("DROP TABLE BBjxxb").ok());
    // The five scores of the class break the CHECK, which wants fewer than 5, so storing the count
    // fails and the typed 30 must still stand.
    ASSERT_TRUE(
        db().exec("CREATE TABLE BBjxxb(序号 text, 学校 text, 班级 text, 参考人数 integer CHECK(参考人数 < 5))").ok());
    EXPECT_FALSE(recountActualCounts(db()).ok());
    EXPECT_EQ(satOf("一中", "1").toInt(), 30);
}

TEST_F(HeadCounts, RecountFromARunsImageAndDespiteScoresTheRunRefuses)
{
    insertClass(db(), "1", "一中", "1", 50, 48, 30);
    insertClass(db(), "1", "一中", "1", 50, 48, 30); // entered twice under one 序号: its rows are joined twice
    insertClass(db(), "2", "一中", "2", 50, 48, 30);
    addScores("一中", "1", 5);
    addScores("一中", "2", 3);
    SubjectList subjects;
    ASSERT_TRUE(loadSubjects(db(), &subjects).ok());
    ExamSource exam(db(), subjects);
    // Class 1 has two rows under one 序号, and each of its five scores matches both: 5 × 2 = 10,
    // which both rows then receive. Class 2 keeps its plain 3.
    ASSERT_TRUE(recountActualCountsFrom(exam).ok());
    EXPECT_EQ(columnTexts(db(), "SELECT 序号 || ':' || 参考人数 FROM BBjxxb ORDER BY rowid"),
              (QStringList{"1:10", "2:3"}));
    EXPECT_EQ(columnTexts(db(), "SELECT 参考人数 FROM Bjxxb ORDER BY rowid"), (QStringList{"10", "10", "3"}));

    // A subject without its score column: the image is refused, the counts are not.
    addScores("一中", "2", 1, "t");
    // Copies the 语文 entry under a new name that has no column in the score table, which makes the
    // image fail while the rows can still be counted: 3 + 1 = 4.
    subjects.append(subjects.first());
    subjects.last().name = QStringLiteral("化学");
    ExamSource broken(db(), subjects);
    ASSERT_TRUE(recountActualCountsFrom(broken).ok());
    EXPECT_EQ(satOf("一中", "2").toInt(), 4);
    const ExamImage *image = nullptr;
    EXPECT_FALSE(broken.image(&image).ok());
}
