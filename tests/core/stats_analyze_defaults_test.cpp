#include "SampleRegion.h"
#include "TestData.h"

#include "stats/BandSettings.h"

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// One subject and one class with two students, nothing analysed yet.
void oneClassOfTwo(Database &db)
{
    SampleRegion region(db);
    region.setSubjects({subject("语文", 100, 90, 60)});
    region.addClass("一中", "1班", 3, 3, 2, {"张"}, "王");
    region.addStudent("一中", "1班", "1", "甲", {90});
    region.addStudent("一中", "1班", "2", "乙", {70});
}

} // namespace

// A first analyze over everything, before any band is set up: the band items
// are left out with a note and the rest is computed. Naming the subject bands
// keeps the refusal of the analysis window.
TEST(AnalyzeDefaults, BandItemsWithoutSettingsAreSkippedOnlyWhenNotNamed)
{
    TempStore store;
    oneClassOfTwo(store.db());
    store.session().closeConnection();

    const struct
    {
        QStringList args;
        int exitCode;
        QStringList notes; // printed before the first progress text
        QString error;
    } cases[] = {
        {{"analyze"},
         0,
         {"你没进行分段系数设置！此项不统计。", "没有设置总分分段分数，不能进行总分各分数段人数统计！此项不统计。"},
         ""},
        {{"analyze", "--items", "all"},
         0,
         {"你没进行分段系数设置！此项不统计。", "没有设置总分分段分数，不能进行总分各分数段人数统计！此项不统计。"},
         ""},
        {{"analyze", "--items", "region,subject-bands"}, 1, {}, "你没进行分段系数设置！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun run = runCli(store.dir(), c.args);
        EXPECT_EQ(run.exitCode != 0, c.exitCode != 0) << run.err.toStdString();
        EXPECT_EQ(run.err.trimmed(), c.error);
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.mid(0, c.notes.size()), c.notes);
        if (c.exitCode == 0) {
            EXPECT_FALSE(lines.contains("系统正在分班统计各科各分数段人数，请稍候！......"));
            EXPECT_TRUE(lines.contains("系统正在分析单科排名，这项分析比较费时，要一科一科分析，请稍候！......"));
            EXPECT_TRUE(lines.contains("已经按你设置的项目，所有分析统计全部完成！"));
        }
    }
}

// Coefficients stored without their band tables (never confirmed): analyze
// generates them first, as opening the analysis window does.
TEST(AnalyzeDefaults, StoredCoefficientsGetTheirBandTables)
{
    TempStore store;
    oneClassOfTwo(store.db());
    ASSERT_TRUE(replaceBandCoefficients(store.db(), {"100", "80", "0"}).ok());
    store.session().closeConnection();

    const CliRun run = runCli(store.dir(), {"analyze", "--items", "subject-bands"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_TRUE(store.session().openConnection().ok());
    EXPECT_EQ(columnTexts(store.db(), "SELECT \"含100—80含\" || '/' || \"80—0含\" FROM 语文单科分段人数表"),
              QStringList{"1/1"});
}
