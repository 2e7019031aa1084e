/*
 * Runs the export commands as a user would and checks exit code, printed text and the files left
 * behind. Every export test fills a temporary store, hands its folder to runCli and then inspects
 * an output folder of its own. Runs within a test build on each other: a later one meets the files
 * an earlier one left, so their order matters. A refusal or a partial export is expected to give
 * exit code 1 with the reason in err.
 */
#include "ExportData.h"
#include "TestData.h"
#include "WorkbookFixtures.h"

#include "exchange/GroupExport.h"
#include "exchange/Workbook.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// Taken by value because QString::replace edits in place; the caller's message keeps its \r\n
// while the copy can be searched for in the captured output.
QString plain(QString message)
{
    return message.replace("\r\n", "\n");
}

} // namespace

TEST(ExportAllCommand, BeforeTheAnalysisWritesTheRawDataAndNamesTheOthers)
{
    TempStore store;
    fillExportRegion(store.db(), false);
    QTemporaryDir out;
    const CliRun run = runCli(store.dir(), {"export-all", out.path()});
    // One workbook does get written, yet the run counts as failed because the others had no data.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(folderEntries(out.path()), QStringList{"原始数据表.xlsx"});
    EXPECT_EQ(sheetNamesOf(QDir(out.path()).filePath("原始数据表.xlsx")),
              (QStringList{"科目设置表", "班级信息表", "分数总表"}));
    // The bound is inclusive since kinds count from 1; starting at 2 leaves out the raw data
    // workbook, which was written.
    for (int kind = 2; kind <= groupWorkbookCount(); ++kind)
        EXPECT_TRUE(run.err.contains(plain(groupNoDataMessage(kind)))) << kind << run.err.toStdString();
}

TEST(ExportAllCommand, WritesEveryWorkbookAndReplacesThemOnlyWhenForced)
{
    TempStore store;
    fillExportRegion(store.db(), true);
    QTemporaryDir out;
    const CliRun first = runCli(store.dir(), {"export-all", out.path()});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(folderEntries(out.path()).size(), groupWorkbookCount());
    EXPECT_TRUE(first.out.contains("所有数据导出完成！")) << first.out.toStdString();

    const QString raw = QDir(out.path()).filePath("原始数据表.xlsx");
    // These bytes are no workbook, so both leaving the file alone and replacing it can be told
    // apart afterwards.
    writeBytes(raw, "kept");
    const CliRun again = runCli(store.dir(), {"export-all", out.path()});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains("原始数据表.xlsx  文件已经存在，要覆盖此文件请加 --force"))
        << again.err.toStdString();
    EXPECT_EQ(fileBytes(raw), "kept");

    const CliRun forced = runCli(store.dir(), {"export-all", out.path(), "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    // Sheet names can be read again only if the marker bytes gave way to a real workbook.
    EXPECT_EQ(sheetNamesOf(raw), (QStringList{"科目设置表", "班级信息表", "分数总表"}));

    const CliRun root = runCli(store.dir(), {"export-all", "/"});
    EXPECT_EQ(root.exitCode, 1);
    EXPECT_TRUE(root.err.contains(rootFolderMessage())) << root.err.toStdString();
}

// A folder that is not there yet is made, with the folders above it, and said;
// one that cannot be made (a file of that name) is refused.
TEST(ExportAllCommand, MakesTheFolderItIsToldToWriteInto)
{
    TempStore store;
    fillExportRegion(store.db(), true);
    QTemporaryDir out;
    // Both levels are missing, so creating just the last one would fail.
    const QString folder = QDir(out.path()).filePath("导出/期末");
    const CliRun run = runCli(store.dir(), {"export-all", folder});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("已新建文件夹：" + QDir::toNativeSeparators(folder))) << run.out.toStdString();
    EXPECT_EQ(folderEntries(folder).size(), groupWorkbookCount());

    // The first run filled the folder; without --force this one would stop at the existing
    // workbooks.
    const CliRun again = runCli(store.dir(), {"export-all", folder, "--force"});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_FALSE(again.out.contains("已新建文件夹")) << again.out.toStdString();

    const QString file = QDir(out.path()).filePath("文件");
    writeBytes(file, "x");
    const CliRun blocked = runCli(store.dir(), {"export-all", file});
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_TRUE(blocked.err.contains("不能新建文件夹“" + QDir::toNativeSeparators(file) + "”！"))
        << blocked.err.toStdString();
}

TEST(ExportAllCommand, AWorkbookThatCannotBeSavedIsToldAndTheOthersWritten)
{
    TempStore store;
    fillExportRegion(store.db(), true);
    QTemporaryDir out;
    // Asking groupWorkbookPath for the name puts the obstacle exactly where the command will save
    // kind 6.
    const QString blocked = groupWorkbookPath(out.path(), 6, ".xlsx");
    ASSERT_TRUE(QDir().mkpath(blocked)); // a folder where the workbook should go
    // With --force the existing-file refusal is out of the way, so the save itself is what fails.
    const CliRun run = runCli(store.dir(), {"export-all", out.path(), "--force"});
    EXPECT_EQ(run.exitCode, 1);
    // Paths are told the way the system writes them (backslashes on Windows).
    EXPECT_TRUE(run.err.contains("保存工作簿 " + QDir::toNativeSeparators(blocked) + " 失败")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString("%1 个工作簿中有 1 个没有导出").arg(groupWorkbookCount())))
        << run.err.toStdString();
    // The blocking folder is not counted, so a leftover temporary file would raise the number.
    EXPECT_EQ(folderEntries(out.path()).size(), groupWorkbookCount() - 1); // and no temporary file
    EXPECT_TRUE(QDir(blocked).isEmpty());
}

TEST(ExportCommands, WriteTheMenuItemsWorkbooks)
{
    TempStore store;
    fillExportRegion(store.db(), true);
    QTemporaryDir out;
    const auto file = [&](const char *name) { return QDir(out.path()).filePath(QString::fromUtf8(name)); };
    SubjectList subjects;
    // Loaded before the table of cases, because the expected sheets of the last two are built from
    // the subjects.
    ASSERT_TRUE(loadSubjects(store.db(), &subjects).ok());
    QStringList subjectNames;
    for (const Subject &s : subjects)
        subjectNames << s.name;

    const struct
    {
        // Holds the command and its table; the output path is appended at each run, with --force
        // after it when overwriting.
        QStringList args;
        const char *file;
        QList<ExportSheet> sheets;
    } cases[] = {
        {{"export", "Zfmcb"}, "总分排名.xlsx", {{"Zfmcb", "总分排名", {}, false}}},
        {{"export", "Zffdfstjb"}, "班总分.xls", {{"Zffdfstjb", "班总分分段人数统表", {}, false}}},
        {{"export-subjects", "单科排名表"}, "单科排名表.xlsx", subjectTableSheets(subjects, "单科排名表")},
        {{"export-by-subject", "Jllyfb"}, "教师两率一分.xls", tableBySubjectSheets(subjects, "Jllyfb")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const CliRun run = runCli(store.dir(), c.args + QStringList{file(c.file)});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // Compared whole, so an extra line of output fails too.
        EXPECT_EQ(run.out, "数据成功导出，文件已经保存到：\n\n" + QDir::toNativeSeparators(file(c.file)) + "！\n");
        expectWorkbookHolds(store.db(), file(c.file), c.sheets);

        const CliRun again = runCli(store.dir(), c.args + QStringList{file(c.file)});
        EXPECT_EQ(again.exitCode, 1);
        EXPECT_TRUE(again.err.contains("--force")) << again.err.toStdString();
        EXPECT_EQ(runCli(store.dir(), c.args + QStringList{file(c.file), "--force"}).exitCode, 0);
    }

    const CliRun unknown = runCli(store.dir(), {"export", "Yhb", file("users.xlsx")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains("不能导出“Yhb”")) << unknown.err.toStdString();
    // Emptying a table the command knows separates "no rows" from the unknown name above.
    ASSERT_TRUE(store.db().exec("DELETE FROM Pllyfb").ok());
    const CliRun empty = runCli(store.dir(), {"export", "Pllyfb", file("片.xlsx")});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_EQ(empty.err, "没有可导出的数据！\n");
    // The refusal must come before the file is created, or an empty workbook would remain.
    EXPECT_FALSE(QFile::exists(file("片.xlsx")));
}

// Summaries start at column 50: an indent of 2 plus 48 for the usage. The demo usage is 58 wide
// and wraps. The analyze usage has 47 characters, which would fit, but its 12 Chinese ones count
// twice, making 59.
TEST(CliHelp, AWideUsagePutsItsSummaryOnTheNextLine)
{
    QTemporaryDir dir;
    const CliRun help = runCli(dir.path(), {"--help"});
    ASSERT_EQ(help.exitCode, 0);
    const QStringList lines = help.out.split('\n');
    // Matches a whole line, so a summary sharing the line with the usage gives -1 and the
    // assertion below stops the test.
    const qsizetype demo = lines.indexOf("  demo [--schools N] [--classes M] [--students K] [--seed S]");
    // Chinese characters count twice: this usage does not fit either.
    EXPECT_TRUE(lines.contains("  analyze [--basis 学生基数|参评人数|参考人数] [--items LIST]"))
        << help.out.toStdString();
    ASSERT_GE(demo, 0) << help.out.toStdString();
    EXPECT_TRUE(lines.value(demo + 1).startsWith(QString(50, ' ') + "在数据文件夹中")) << help.out.toStdString();
    // This usage has 24 characters, so 24 spaces pad it to 48 and the summary stays on the same
    // line.
    EXPECT_TRUE(lines.contains("  " + QString("export-all DIR [--force]").leftJustified(48) +
                               "把所有表导出为 DIR 中的各个工作簿（一键导出所有表）"))
        << help.out.toStdString();
}
