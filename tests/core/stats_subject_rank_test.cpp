#include "SampleRegion.h"
#include "TestData.h"

#include "stats/SubjectRanking.h"
#include "store/Database.h"

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

TEST(StatsSubjectRank, RanksInClassSchoolAndRegion)
{
    TempStore store;
    SampleRegion region(store.db());
    region.setSubjects({subject("语文", 100, 90, 60), subject("数学", 150, 135, 90)});
    region.addClass("一中", "1班", 9, 9, 9, {"张", "李"});
    region.addClass("一中", "2班", 9, 9, 9, {"王", "李"});
    region.addClass("二中", "1班", 9, 9, 9, {"赵", "钱"});
    const struct
    {
        const char *school, *className, *examNumber;
        QVariant score;
        const char *ranks; // 班名次|校名次|片名次|任课教师
    } cases[] = {
        {"一中", "1班", "01", 98, "1|1|1|张"},
        {"一中", "1班", "02", 95, "2|2|3|张"},
        {"一中", "1班", "03", 95, "2|2|3|张"},
        {"一中", "1班", "04", 90, "4|5|7|张"},
        {"一中", "1班", "05", QVariant(), "-|-|-|张"}, // no score (缺考): no rank, counts for nobody
        {"一中", "1班", "", 99, "-|-|-|张"},           // no exam number: no rank, counts for nobody
        {"一中", "2班", "06", 91, "1|4|6|王"},
        {"二中", "1班", "07", 96, "1|1|2|赵"}, // best of a school that is second in the region
        {"二中", "1班", "07", 92, "2|2|5|赵"}, // a duplicated exam number keeps its own rank
        {"三中", "1班", "08", 10, "1|1|8|-"},  // no class record: no teacher
    };
    for (const auto &c : cases)
        region.addStudent(c.school, c.className, c.examNumber, "生", {c.score, 100});

    ASSERT_TRUE(rankSubjectScores(store.db(), region.subjects()).ok());
    const QStringList got = columnTexts(
        store.db(), "SELECT coalesce(班名次,'-')||'|'||coalesce(校名次,'-')||'|'||coalesce(片名次,'-')||'|'||"
                    "coalesce(任课教师,'-') FROM 语文单科排名表 ORDER BY rowid");
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(got[qsizetype(i)], cases[i].ranks) << "row " << i;
    // Every row is copied with its score; equal scores all rank 1 in 数学.
    EXPECT_EQ(columnTexts(store.db(), "SELECT count(*)||'|'||count(语文)||'|'||sum(片名次 = 1) FROM 语文单科排名表"),
              QStringList{"10|9|1"});
    EXPECT_EQ(columnTexts(store.db(), "SELECT DISTINCT 片名次||'|'||coalesce(任课教师,'-') FROM 数学单科排名表 "
                                      "WHERE 考号 <> '' ORDER BY 1"),
              (QStringList{"1|-", "1|李", "1|钱"}));
}

TEST(StatsSubjectRank, RebuildReplacesTheTables)
{
    TempStore store;
    SampleRegion region(store.db());
    region.setSubjects({subject("语文", 100, 90, 60)});
    region.addClass("一中", "1班", 2, 2, 2, {"张"});
    region.addStudent("一中", "1班", "1", "a", {50});
    ASSERT_TRUE(rankSubjectScores(store.db(), region.subjects()).ok());
    region.addStudent("一中", "1班", "2", "b", {60});
    ASSERT_TRUE(rankSubjectScores(store.db(), region.subjects()).ok());
    EXPECT_EQ(columnTexts(store.db(), "SELECT 考号||':'||片名次 FROM 语文单科排名表 ORDER BY rowid"),
              (QStringList{"1:2", "2:1"}));
    // A failing subject leaves every ranking table as it was.
    SubjectList broken = region.subjects();
    broken.append(subject("化学", 100, 90, 60));
    const Status failed = rankSubjectScores(store.db(), broken);
    EXPECT_FALSE(failed.ok());
    EXPECT_TRUE(failed.message().contains("化学")) << failed.message().toStdString();
    EXPECT_EQ(columnTexts(store.db(), "SELECT 考号||':'||片名次 FROM 语文单科排名表 ORDER BY rowid"),
              (QStringList{"1:2", "2:1"}));
    EXPECT_FALSE(store.db().tableExists("化学单科排名表"));
}

// The rows are written without the engine checking each value only when every
// value is known to fit; a text too long for its column is still refused by
// name, and every ranking table keeps its old rows.
TEST(StatsSubjectRank, ValueTooLongForItsColumnIsRefusedAndNothingChanges)
{
    TempStore store;
    Database &db = store.db();
    SampleRegion region(db);
    region.setSubjects({subject("语文", 100, 90, 60), subject("数学", 100, 90, 60)});
    region.addClass("一中", "1班", 2, 2, 2, {"张", "李"});
    region.addStudent("一中", "1班", "1", "a", {50, 60});
    ASSERT_TRUE(rankSubjectScores(db, region.subjects()).ok());
    const QString rows = "SELECT 考号||':'||片名次||':'||任课教师 FROM 语文单科排名表 ORDER BY rowid";
    ASSERT_EQ(columnTexts(db, rows), QStringList{"1:1:张"});
    // Checks are back on for every other statement.
    EXPECT_FALSE(db.exec("INSERT INTO 语文单科排名表(任课教师) VALUES ('七个字的名字啊')").ok());

    // A teacher's name one character too long, written past the class
    // table's own check, reaches the second subject's table.
    ASSERT_TRUE(db.execScript("PRAGMA ignore_check_constraints = ON; "
                              "UPDATE Bjxxb SET 数学教师 = '七个字的名字啊'; "
                              "PRAGMA ignore_check_constraints = OFF;")
                    .ok());
    region.addStudent("一中", "1班", "2", "b", {70, 80});
    const Status failed = rankSubjectScores(db, region.subjects());
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.message().contains("数学") && failed.message().contains("任课教师"))
        << failed.message().toStdString();
    EXPECT_EQ(columnTexts(db, rows), QStringList{"1:1:张"});
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM 数学单科排名表").toInt(), 1);
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM sqlite_master WHERE name LIKE 'tessarin_replaced%'").toInt(), 0);
}
