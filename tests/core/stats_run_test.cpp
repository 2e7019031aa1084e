/*
 * Tests a whole analysis run: the checks before it, the fixed order of its items, what stays after
 * a failure or a stop, and the command line on top. checkRun refuses unusable settings or head
 * counts, missingBandSettings asks about settings that merely leave an item without work, and
 * runAnalysis applies the checks itself before it goes through the items. Item lists are written
 * as text and parsed by items(), as the batch tool takes them. Each test that needs data builds
 * its own temporary store, and within a test the steps build on one another, so their order
 * matters.
 */
#include "SampleRegion.h"
#include "TestData.h"

#include "quality/QualityRegistration.h"
#include "stats/AnalysisRun.h"
#include "stats/BandSettings.h"
#include "stats/DemoRegion.h"
#include "stats/HeadCounts.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// The message is compared as a whole, so the CRLF pairs between its paragraphs count as well.
const QString inconsistentCounts =
    QStringLiteral("有班级的考考人数大于参评人数或参评人数大于学生基数！\r\n\r\n"
                   "请导出班级信息表查看并修改然后再导入或在本软件中修改记录！\r\n\r\n"
                   "如果参考人数大于参评人数，说明分数总表中该班实际参考人数多了！\r\n\r\n"
                   "请修改参评人数，或删除分数总表中多余的学生！");

// EXPECT is used because ASSERT works only in functions returning void; after a parse error the
// caller goes on with whatever was parsed. An empty list is no error and gives an empty set.
QSet<RunItem> items(const QString &list)
{
    QSet<RunItem> parsed;
    QString error;
    EXPECT_TRUE(parseItems(list, &parsed, &error)) << error.toStdString();
    return parsed;
}

} // namespace

// Most cases break more than one rule, and the message shows which check comes first. Counts of 5,
// 6, 7 are inconsistent, yet the empty choice and the missing band scores are reported before
// that. With 0, 3, 4 the zero enrolment wins over the inconsistency, while with 5, 0, 4 the
// inconsistency wins over the zero 参评人数.
TEST(StatsRun, PreChecksComeInTheirOrder)
{
    const struct
    {
        const char *name;
        QVariantList counts; // 学生基数, 参评人数, 参考人数 of the second class
        HeadCountBasis basis;
        const char *items;
        QString message; // empty: the run may go on
    } cases[] = {
        {"nothing chosen comes first", {5, 6, 7}, HeadCountBasis::Evaluated, "", "你没有选择任何分析统计的项目！"},
        {"missing band scores before the empty choice",
         {5, 6, 7},
         HeadCountBasis::Evaluated,
         "subject-bands",
         "你没进行分段系数设置！"},
        {"zero enrolment before the consistency",
         {0, 3, 4},
         HeadCountBasis::Enrolled,
         "region",
         "有班级的学生基数为0！请导出班级信息表查看并修改！"},
        {"consistency before a zero evaluated", {5, 0, 4}, HeadCountBasis::Evaluated, "region", inconsistentCounts},
        {"zero evaluated",
         {5, 0, 0},
         HeadCountBasis::Evaluated,
         "class",
         "有班级的参评人数为0！请导出班级信息表查看并修改！"},
        {"zero sat passes under evaluated", {5, 4, 0}, HeadCountBasis::Evaluated, "school", ""},
        {"zero sat passes under enrolment", {5, 4, 0}, HeadCountBasis::Enrolled, "school", ""},
        {"zero sat refused under sat",
         {5, 4, 0},
         HeadCountBasis::Sat,
         "school",
         "有班级的参考人数为0！请导出班级信息表查看并修改！"},
        {"missing counts are no zero", {QVariant(), QVariant(), QVariant()}, HeadCountBasis::Sat, "all", ""},
        {"zero enrolment passes under evaluated", {0, QVariant(), QVariant()}, HeadCountBasis::Evaluated, "all", ""},
    };
    TempStore store;
    SampleRegion region(store.db());
    region.setSubjects({subject("语文", 100, 90, 60)});
    region.addClass("一中", "1班", 5, 5, 5);
    region.addClass("一中", "2班", 5, 5, 5);
    // The cases share one store and their order counts: the one expecting missing band scores must
    // run before the first "all" case creates Fdb, which then stays.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only 2班 changes and 1班 keeps 5, 5, 5, so a single bad class is enough for a refusal. A
        // NULL is neither zero nor larger than another count, which lets the cases with missing
        // counts pass.
        ASSERT_TRUE(store.db()
                        .exec("UPDATE Bjxxb SET 学生基数 = ?, 参评人数 = ?, 参考人数 = ? WHERE 班级 = '2班'", c.counts)
                        .ok());
        if (QString(c.items) == "all") { // the band score table exists from here on
            ASSERT_TRUE(store.db().exec("CREATE TABLE IF NOT EXISTS Fdb(科目 varchar(10))").ok());
        }
        const Status s = checkRun(store.db(), {c.basis, items(c.items)});
        EXPECT_EQ(s.message(), c.message);
        EXPECT_EQ(s.ok(), c.message.isEmpty());
    }
}

// Follows the band settings through three states: confirmed, changed since the band scores were
// generated, and deleted altogether. Only the middle one is refused.
TEST(StatsRun, BandSettingsChangedOrMissing)
{
    TempStore store;
    Database &db = store.db();
    SampleRegion region(db);
    region.setSubjects({subject("语文", 100, 90, 60)});
    region.addClass("一中", "1班", 5, 5, 5);
    ASSERT_TRUE(replaceBandCoefficients(db, {"100", "80", "60"}).ok());
    // This has to follow the replacement of the coefficients, since the generated band scores are
    // what checkRun compares them with.
    ASSERT_TRUE(generateSubjectBandTables(db).ok());
    const RunOptions bands{HeadCountBasis::Evaluated, items("subject-bands,total-bands")};
    // No band scores for the total were set, and the run is allowed all the same; that gap shows
    // up only as a question below.
    EXPECT_TRUE(checkRun(db, bands).ok());

    // A coefficient added without confirming: the band scores are stale.
    ASSERT_TRUE(addBandCoefficient(db, "40").ok());
    EXPECT_EQ(checkRun(db, bands).message(), "分段系数已改变请单击“确定”按钮以生成新的分段分数！");
    // Every coefficient deleted: no refusal, but a question for each band item.
    ASSERT_TRUE(db.exec("DELETE FROM Fdxsb").ok());
    EXPECT_TRUE(checkRun(db, bands).ok());
    // The questions come in the order subject bands, total bands, one for each chosen item that
    // lacks its settings.
    const QList<SettingQuestion> questions = missingBandSettings(db, bands);
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[0].item, RunItem::SubjectBands);
    EXPECT_EQ(questions[0].question, "没有设置分段系数，不能进行各分数段人数统计！是否要设置分段系数？");
    EXPECT_EQ(questions[1].item, RunItem::TotalBands);
    EXPECT_EQ(questions[1].question, "没有设置总分分段分数，不能进行总分各分数段人数统计！是否要设置总分分段分数？");
}

// The average of 90 and 70 is 80, and that figure is looked for after each step to tell whether
// the region result is still there or was written again.
TEST(StatsRun, ItemsRunInTheFixedOrderAndAFailureStopsTheRun)
{
    TempStore store;
    Database &db = store.db();
    SampleRegion region(db);
    region.setSubjects({subject("语文", 100, 90, 60)});
    region.addClass("一中", "1班", 2, 2, 2, {"张"}, "王");
    region.addStudent("一中", "1班", "1", "甲", {90});
    region.addStudent("一中", "1班", "2", "乙", {70});

    // The run reports a text as it comes to an item, so the list records which items were started
    // and in which order.
    QStringList shown;
    const ProgressFn progress = [&](const QString &text) { shown << text; };
    // Chosen in another order, run in the fixed one.
    ASSERT_TRUE(
        runAnalysis(db, region.subjects(), {HeadCountBasis::Sat, items("subject-rank,class-total,region")}, progress)
            .ok());
    EXPECT_EQ(shown, (QStringList{"系统正统计整个片内各科两率一分，请稍候！......",
                                  "系统正在分班统计总分生均分，请稍候！......",
                                  "系统正在分析单科排名，这项分析比较费时，要一科一科分析，请稍候！......"}));
    EXPECT_EQ(scalar(db, "SELECT 平均分 FROM Pllyfb").toDouble(), 80.0);
    EXPECT_EQ(scalar(db, "SELECT 总分平均分 FROM Bzfsjfb").toDouble(), 80.0);
    EXPECT_EQ(columnTexts(db, "SELECT 片名次 FROM 语文单科排名表 ORDER BY rowid"), (QStringList{"1", "2"}));

    // A subject without its score column: the first item fails, nothing after it runs.
    SubjectList broken = region.subjects();
    broken.append(subject("化学", 100, 90, 60));
    // Emptied so that the size below counts only the failing run: one text means that the school
    // item was never started.
    shown.clear();
    const Status failed = runAnalysis(db, broken, {HeadCountBasis::Sat, items("region,school")}, progress);
    EXPECT_FALSE(failed.ok());
    EXPECT_TRUE(failed.message().startsWith("“分片统计各科两率一分”没有完成")) << failed.message().toStdString();
    EXPECT_EQ(shown.size(), 1);
    // The row is the one from the first run; the failed item did not clear it.
    EXPECT_EQ(scalar(db, "SELECT 平均分 FROM Pllyfb").toDouble(), 80.0);

    // A score the image cannot hold stops the read at that row, naming the subject.
    ASSERT_TRUE(db.exec("UPDATE Fszb SET 语文 = 1e9 WHERE 考号 = '2'").ok());
    const Status outOfRange = runAnalysis(db, region.subjects(), {HeadCountBasis::Sat, items("region")}, progress);
    EXPECT_TRUE(outOfRange.message().endsWith("科目“语文”的分数超出范围！")) << outOfRange.message().toStdString();
    EXPECT_EQ(scalar(db, "SELECT 平均分 FROM Pllyfb").toDouble(), 80.0);
    // The score goes back to 70, or the runs below would stop at the same row and the average of
    // 80 could not come out.
    ASSERT_TRUE(db.exec("UPDATE Fszb SET 语文 = 70 WHERE 考号 = '2'").ok());

    // Stopped after its first item, a run keeps that item's results and leaves
    // no transaction open; the same when a later item fails.
    ASSERT_TRUE(db.exec("DELETE FROM Pllyfb").ok());
    // The first question is answered with false (1 > 1) and the second with true (2 > 1), so
    // exactly one item gets done.
    int asked = 0;
    const Status stopped = runAnalysis(db, region.subjects(), {HeadCountBasis::Sat, items("region,school,class")},
                                       progress, nullptr, [&] { return ++asked > 1; });
    EXPECT_EQ(stopped.message(), runStoppedMessage());
    // The table was emptied before the run, so this row can only come from the stopped run.
    EXPECT_EQ(scalar(db, "SELECT 平均分 FROM Pllyfb").toDouble(), 80.0);
    // SQLite returns 1 here when no transaction is open and 0 between BEGIN and its COMMIT or
    // ROLLBACK.
    EXPECT_EQ(sqlite3_get_autocommit(db.handle()), 1);
    ASSERT_TRUE(db.exec("DELETE FROM Pllyfb").ok());
    ASSERT_TRUE(db.exec("DELETE FROM Xllyfb").ok());
    // Taking the table away makes the third item fail after region and school have finished, and
    // their tables were emptied first to prove that both were written anew.
    ASSERT_TRUE(db.exec("ALTER TABLE Bllyfb RENAME TO Bllyfb_away").ok());
    const Status classFailed =
        runAnalysis(db, region.subjects(), {HeadCountBasis::Sat, items("region,school,class")}, progress);
    EXPECT_TRUE(classFailed.message().startsWith("“分班统计各科两率一分”没有完成"))
        << classFailed.message().toStdString();
    EXPECT_EQ(scalar(db, "SELECT 平均分 FROM Pllyfb").toDouble(), 80.0);
    // One school with one subject makes one row.
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM Xllyfb").toInt(), 1);
    EXPECT_EQ(sqlite3_get_autocommit(db.handle()), 1);
    ASSERT_TRUE(db.exec("ALTER TABLE Bllyfb_away RENAME TO Bllyfb").ok());

    // The run refuses what the checks refuse.
    EXPECT_EQ(runAnalysis(db, region.subjects(), {HeadCountBasis::Sat, {}}, progress).message(),
              "你没有选择任何分析统计的项目！");
}

// The rate items share one base per run and write BBllyfb only once: each one
// run on its own (or with others before it) must leave the same tables.
TEST(StatsRun, EachRateItemAloneWritesWhatTheWholeRunWrites)
{
    TempStore store;
    Database &db = store.db();
    DemoRegionOptions options;
    options.schools = 2;
    options.classesPerSchool = 3;
    options.students = 120;
    ASSERT_TRUE(fillDemoRegion(db, options).ok());
    // A class without score rows, one without head counts, a subject without scores in one class.
    ASSERT_TRUE(
        db.exec("INSERT INTO Bjxxb(序号,学校,班级,学生基数,参评人数) VALUES('99','城关中学','9班',30,28)").ok());
    ASSERT_TRUE(db.exec("UPDATE Bjxxb SET 学生基数 = NULL, 参评人数 = NULL WHERE rowid = 2").ok());
    ASSERT_TRUE(db.exec("UPDATE Fszb SET 数学 = NULL WHERE 班级 = (SELECT 班级 FROM Bjxxb WHERE rowid = 3)").ok());
    // The inserted class has no 参考人数, and the score rows have been altered, so the counts are
    // taken again before the subjects are loaded and anything is run.
    ASSERT_TRUE(recountActualCounts(db).ok());
    SubjectList subjects;
    ASSERT_TRUE(loadSubjects(db, &subjects).ok());

    const QStringList tables{"Pllyfb", "Xllyfb", "Bllyfb", "Jllyfb", "BBllyfb", "JJllyfb"};
    // quote() keeps NULL, an empty text, a number and a digit string apart, and turns NULL into
    // the word NULL, which would otherwise make the whole joined row NULL. Ordering by rowid makes
    // the order of writing part of the comparison.
    auto dump = [&](const QString &table) {
        QStringList columns;
        for (const QString &c : db.columnNames(table))
            columns << QStringLiteral("quote(%1)").arg(c);
        return columnTexts(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns.join("||'|'||"), table));
    };
    ASSERT_TRUE(runAnalysis(db, subjects, {HeadCountBasis::Enrolled, items("region,school,class,teacher")}, {}).ok());
    QMap<QString, QStringList> whole;
    for (const QString &t : tables) {
        whole[t] = dump(t);
        // An empty table here would make the comparisons below pass without proving anything.
        EXPECT_FALSE(whole[t].isEmpty()) << t.toStdString();
    }

    // BBllyfb is written with region, school or class and JJllyfb with teacher; whichever item
    // comes first in the run has to write the shared rows.
    const struct
    {
        const char *item;
        QStringList written;
    } cases[] = {
        {"class", {"Bllyfb", "BBllyfb"}},
        {"school", {"Xllyfb", "BBllyfb"}},
        {"teacher", {"Jllyfb", "JJllyfb"}},
        {"school,class", {"Xllyfb", "Bllyfb", "BBllyfb"}},
        {"region,teacher", {"Pllyfb", "Jllyfb", "BBllyfb", "JJllyfb"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        // All six tables are emptied, so one outside the written list must stay empty, while the
        // others must match the whole run value by value.
        for (const QString &t : tables)
            ASSERT_TRUE(db.exec("DELETE FROM " + t).ok());
        ASSERT_TRUE(runAnalysis(db, subjects, {HeadCountBasis::Enrolled, items(c.item)}, {}).ok());
        for (const QString &t : tables)
            EXPECT_EQ(dump(t), c.written.contains(t) ? whole[t] : QStringList()) << t.toStdString();
    }
}

TEST(StatsRun, ItemListsOfTheBatchTool)
{
    EXPECT_EQ(items("all").size(), 13); // the ten items, quality, the paper analysis and 新高考
    EXPECT_EQ(items("quality"), QSet<RunItem>{qualityRunItem()});
    // Blanks around a name are ignored, and the repeated region collapses because the result is a
    // set.
    EXPECT_EQ(items("region, teacher,region"), (QSet<RunItem>{RunItem::Region, RunItem::Teacher}));
    QSet<RunItem> parsed;
    QString error;
    // One unknown name refuses the whole list although region is valid, and the message quotes
    // that name.
    EXPECT_FALSE(parseItems("region,rates", &parsed, &error));
    EXPECT_TRUE(error.startsWith("未知的分析项目：rates")) << error.toStdString();
}

// The class is stored with a 参考人数 of 0, which the check under this basis would refuse; the command
// gets through only because it recounts first.
TEST(StatsRun, AnalyzeCommand)
{
    TempStore store;
    SampleRegion region(store.db());
    region.setSubjects({subject("语文", 100, 90, 60), subject("数学", 150, 135, 90)});
    region.addClass("一中", "1班", 3, 3, 0, {"张", "李"}, "王"); // 参考人数 is recounted to 2
    region.addStudent("一中", "1班", "1", "甲", {90, 100});
    region.addStudent("一中", "1班", "2", "乙", {70, 120});
    // Closed first, so that the command opens the store without this connection still on it.
    store.session().closeConnection();

    CliRun run = runCli(store.dir(), {"analyze", "--basis", "参考人数", "--items", "class,total-bands,school"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The item without settings is skipped with a note before the work starts instead of stopping
    // the run, and school comes before class despite the order asked for. The blank at the end of
    // the last line is part of the comparison.
    EXPECT_EQ(run.out.split('\n', Qt::SkipEmptyParts),
              (QStringList{"没有设置总分分段分数，不能进行总分各分数段人数统计！此项不统计。",
                           "系统正在分学校统计各科两率一分，请稍候！......",
                           "系统正在分班统计各科两率一分，请稍候！......", "已经按你设置的项目，所有分析统计全部完成！",
                           "你可以在数据查询中查看分析结果。", "你也可以把所有统计结果导出到Excel表格中。 "}));
    run = runCli(store.dir(), {"dump", "Xllyfb"});
    // The figures are the three head counts, with the recounted 2 as the third, and the average
    // (90 + 70) / 2 = 80.
    EXPECT_TRUE(run.out.contains("一中,语文,3,3,2,80")) << run.out.toStdString();

    // A refusal ends with its message and a non-zero status.
    run = runCli(store.dir(), {"analyze", "--items", ""});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.err.trimmed(), "你没有选择任何分析统计的项目！");
    // The basis must be one of the three column names in full; a shorter form is refused, not
    // guessed at.
    run = runCli(store.dir(), {"analyze", "--basis", "人数"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.err.trimmed(), "分析依据只能是 学生基数、参评人数 或 参考人数！");
}
