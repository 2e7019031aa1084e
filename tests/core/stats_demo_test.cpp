/*
 * Runs the demo, bands and dump commands in temporary folders and also fills a demo region
 * directly. Commands of one test share a folder, so each works on what the earlier ones stored
 * there. The dumps show that a demo region comes fully analysed and that new bands take effect in
 * the table columns at once.
 */
#include "TestData.h"

#include "stats/DemoRegion.h"
#include "store/Database.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

TEST(DemoCommand, FillsAFreshFolderAndEveryResultTableCanBeDumped)
{
    QTemporaryDir dir;
    const CliRun demo = runCli(dir.path(), {"demo", "--schools", "3", "--classes", "4", "--students", "300"});
    ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    // Classes are given per school, 3 times 4, but students for the whole region.
    EXPECT_TRUE(demo.out.contains("3 所学校，12 个班级，300 名学生")) << demo.out.toStdString();

    const CliRun zfmcb = runCli(dir.path(), {"dump", "Zfmcb"});
    ASSERT_EQ(zfmcb.exitCode, 0) << zfmcb.err.toStdString();
    // Trimming removes the final line end, which would otherwise add an empty entry to the count.
    const QStringList lines = zfmcb.out.trimmed().split(QRegularExpression("\r?\n"));
    // The header and one line for each of the 300 students.
    EXPECT_EQ(lines.size(), 301);
    EXPECT_TRUE(lines.first().endsWith("总分,班名次,校名次,片名次,班主任")) << lines.first().toStdString();
    EXPECT_TRUE(demo.out.contains("系统正在分析单科排名")) << demo.out.toStdString();
    for (const char *table : {"语文单科分段人数表", "Zffdfstjb", "XZffdfstjb", "Fdb", "Pllyfb", "Xllyfb", "Bllyfb",
                              "Jllyfb", "Xzfsjfb", "Bzfsjfb", "语文单科排名表"}) {
        const CliRun dump = runCli(dir.path(), {"dump", table});
        EXPECT_EQ(dump.exitCode, 0) << table << dump.err.toStdString();
        // More than one line end means at least one data row below the header.
        EXPECT_GT(dump.out.count('\n'), 1) << table;
    }

    // A second demo never overwrites the region.
    const CliRun again = runCli(dir.path(), {"demo"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains("不会覆盖")) << again.err.toStdString();
}

TEST(DemoRegion, HeadCountsPassTheChecksAndTeachersShareClasses)
{
    TempStore store;
    Database &db = store.db();
    DemoRegionSummary summary;
    ASSERT_TRUE(fillDemoRegion(db, {4, 6, 1000, 7}, &summary).ok());
    // 4 schools with 6 classes each.
    EXPECT_EQ(summary.classes, 24);
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM Fszb").toInt(), 1000);
    // Counts the classes that break the order of the three head counts, so the result must be 0.
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM Bjxxb WHERE NOT (学生基数 >= 参评人数 AND 参评人数 >= 参考人数 "
                         "AND 参考人数 > 0)")
                  .toInt(),
              0);
    // A group is one teacher within one school; more than one row means several classes taught.
    EXPECT_GT(
        scalar(db, "SELECT count(*) FROM (SELECT 学校, 语文教师 FROM Bjxxb GROUP BY 1, 2 HAVING count(*) > 1)").toInt(),
        0);
    EXPECT_GT(scalar(db, "SELECT count(*) FROM Fszb WHERE 数学 IS NULL").toInt(), 0);
    // Rounding changes only fractional scores, so some must exist.
    EXPECT_GT(scalar(db, "SELECT count(*) FROM Fszb WHERE 语文 <> round(语文)").toInt(), 0);
}

TEST(BandsCommand, ReplacesSettingsOrRefusesAsAWhole)
{
    QTemporaryDir dir;
    ASSERT_EQ(runCli(dir.path(), {"demo", "--schools", "1", "--classes", "2", "--students", "20"}).exitCode, 0);

    const CliRun refused = runCli(dir.path(), {"bands", "subject", "100", "90", "90"});
    EXPECT_EQ(refused.exitCode, 1);
    // The message counts entries from 1, so the second 90 is the third.
    EXPECT_TRUE(refused.err.contains("第 3 个分段系数“90”：分段系数只能由大到小输入！")) << refused.err.toStdString();
    // The coefficients the demo set up are still in place.
    EXPECT_TRUE(runCli(dir.path(), {"dump", "Fdb"}).out.startsWith("科目,100％,90％,80％"));

    const CliRun subject = runCli(dir.path(), {"bands", "subject", "100", "75", "0"});
    ASSERT_EQ(subject.exitCode, 0) << subject.err.toStdString();
    // 75 % of 150 is 112.5, which is rounded to 113 in both column names.
    EXPECT_TRUE(runCli(dir.path(), {"dump", "语文单科分段人数表"})
                    .out.startsWith("学校,班级,任课教师,学生基数,参评人数,参考人数,含150—113含,113—0含"));

    EXPECT_EQ(runCli(dir.path(), {"bands", "total", "1051"}).exitCode, 1);
    const CliRun total = runCli(dir.path(), {"bands", "total", "1000", "500"});
    ASSERT_EQ(total.exitCode, 0) << total.err.toStdString();
    // The line end right after the column shows that two points make exactly one band.
    EXPECT_TRUE(
        runCli(dir.path(), {"dump", "XZffdfstjb"}).out.startsWith("学校,学生基数,参评人数,参考人数,含1000—500含\r\n"));
}
