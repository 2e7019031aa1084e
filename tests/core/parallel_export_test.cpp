/*
 * Exports the group workbooks through several workers at once and checks the files and results
 * against a sequential export, a blocked target, a failing connection and a stop. The fixture
 * fills a temporary database and loads its subjects; each test turns these into jobs and hands
 * them to writeWorkbooksInParallel with an opener for database connections. Results come back in
 * job order, and the progress callback's return value decides whether the run goes on.
 */
#include "ExportData.h"
#include "TestData.h"
#include "WorkbookFixtures.h"

#include "exchange/GroupExport.h"
#include "exchange/ParallelExport.h"
#include "exchange/Workbook.h"
#include "store/Database.h"
#include "store/Session.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace tessarin;
using namespace tessarin::test;

namespace {

class ParallelExportTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        fillExportRegion(store.db(), true);
        ASSERT_TRUE(loadSubjects(store.db(), &subjects).ok());
    }

    // Kinds count from 1 and list positions from 0, so the job at index i writes kind i + 1. The
    // tests rely on this when they look up results.
    QList<WorkbookJob> groupJobs(const QString &folder)
    {
        QList<WorkbookJob> jobs;
        for (int kind = 1; kind <= groupWorkbookCount(); ++kind)
            jobs << groupWorkbookJob(store.db(), subjects, kind, folder, ".xlsx");
        return jobs;
    }
    // The store's own connection serves to build the jobs; for writing, each job is handed a
    // Database that comes from this opener, which reads the same file with the same key.
    ConnectionOpener connections()
    {
        return readOnlyConnections(store.session().databasePath(), store.session().settings().databaseKey);
    }

    static void expectSameCells(const QString &expectedPath, const QString &actualPath)
    {
        SCOPED_TRACE(actualPath.toStdString());
        std::unique_ptr<WorkbookReader> expected;
        std::unique_ptr<WorkbookReader> actual;
        ASSERT_TRUE(openWorkbook(expectedPath, &expected).ok());
        ASSERT_TRUE(openWorkbook(actualPath, &actual).ok());
        // Equal sheet lists make the index s valid in both workbooks, just as the equal sizes
        // checked below keep r and c inside both sheets.
        ASSERT_EQ(actual->sheetNames(), expected->sheetNames());
        for (int s = 0; s < expected->sheetNames().size(); ++s) {
            SheetData want;
            SheetData got;
            ASSERT_TRUE(expected->readSheet(s, &want).ok());
            ASSERT_TRUE(actual->readSheet(s, &got).ok());
            ASSERT_EQ(got.usedRows, want.usedRows);
            ASSERT_EQ(got.usedColumns, want.usedColumns);
            for (int r = 0; r < want.usedRows; ++r) {
                for (int c = 0; c < want.usedColumns; ++c) {
                    const Cell &w = want.cell(r, c);
                    const Cell &g = got.cell(r, c);
                    // Numbers are compared exactly, since both exports read the same data. The
                    // assertion leaves the function at the first difference, so one shifted row
                    // does not report every cell after it.
                    ASSERT_TRUE(g.kind == w.kind && g.number == w.number && g.text == w.text)
                        << "sheet " << s << " row " << r << " column " << c;
                }
            }
        }
    }

    TempStore store;
    QTemporaryDir out;
    SubjectList subjects;
};

// A job whose workbook waits at its first progress report until the run is
// stopped, so that a stop is sure to find it half-written.
WorkbookJob heldUntilStopped(WorkbookJob job)
{
    // Copied out before job.write is replaced, and captured by value below, because the new
    // function outlives this call.
    auto write = job.write;
    job.write = [write](Database &db, const ExportProgressFn &progress) {
        return write(db, [progress](const ExportProgress &p) {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (progress(p)) {
                // The limit holds for each report. Without a stop the writer goes on after 20
                // seconds, so the test fails on its expected outcome instead of waiting for ever.
                if (std::chrono::steady_clock::now() > giveUp)
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return false;
        });
    };
    return job;
}

} // namespace

TEST_F(ParallelExportTest, WritesTheSameWorkbooksAsOneAfterAnother)
{
    const QString sequential = QDir(out.path()).filePath("one");
    const QString parallel = QDir(out.path()).filePath("many");
    ASSERT_TRUE(QDir().mkpath(sequential) && QDir().mkpath(parallel));
    // The reference copy, written one by one through the store's own connection.
    for (int kind = 1; kind <= groupWorkbookCount(); ++kind)
        ASSERT_TRUE(ExportGroupWorkbook(store.db(), subjects, kind, sequential, ".xlsx").ok());

    QList<int> ended;
    // Three workers for nine workbooks, so a worker has to take up further jobs after its first.
    const QList<ExportResult> results = writeWorkbooksInParallel(
        groupJobs(parallel), connections(), 3,
        [&](const ParallelExportProgress &p) {
            EXPECT_EQ(p.workbooks, groupWorkbookCount());
            // Progress is summed over the workbooks, each worth 1000: nine of them reach at most
            // 9000.
            EXPECT_LE(p.permille, p.workbooks * 1000);
            return true;
        },
        [&](int job, const ExportResult &result) {
            EXPECT_TRUE(result.ok()) << result.message.toStdString();
            ended << job;
        });
    ASSERT_EQ(results.size(), groupWorkbookCount());
    // Jobs end in an order that depends on timing. Sorted, the list shows that every job reported
    // its end exactly once.
    std::sort(ended.begin(), ended.end());
    EXPECT_EQ(ended, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));

    EXPECT_EQ(folderEntries(parallel), folderEntries(sequential));
    for (int kind = 1; kind <= groupWorkbookCount(); ++kind) {
        expectSameCells(groupWorkbookPath(sequential, kind, ".xlsx"), groupWorkbookPath(parallel, kind, ".xlsx"));
        // Checked against the database as well, since two exports with the same mistake would
        // still match each other.
        expectWorkbookHolds(store.db(), groupWorkbookPath(parallel, kind, ".xlsx"),
                            groupWorkbookSheets(kind, subjects));
    }
}

TEST_F(ParallelExportTest, AFailedWorkbookLeavesNothingAndTheOthersAreWritten)
{
    // A folder where the workbook should go: the rename over it fails.
    const QString blocked = groupWorkbookPath(out.path(), 4, ".xlsx");
    ASSERT_TRUE(QDir().mkpath(blocked));
    const QList<ExportResult> results = writeWorkbooksInParallel(groupJobs(out.path()), connections(), 2);
    ASSERT_EQ(results.size(), groupWorkbookCount());
    for (int kind = 1; kind <= groupWorkbookCount(); ++kind) {
        SCOPED_TRACE(kind);
        // Results keep the order of the jobs whichever ends first, so the blocked kind 4 is at
        // index 3.
        const ExportResult &result = results[kind - 1];
        if (kind == 4) {
            EXPECT_EQ(result.outcome, ExportResult::Outcome::Failed);
            EXPECT_TRUE(result.message.contains("单科班两率一分统计表.xlsx")) << result.message.toStdString();
        } else {
            EXPECT_TRUE(result.ok()) << result.message.toStdString();
        }
    }
    // No temporary file is left beside them.
    EXPECT_EQ(folderEntries(out.path()).size(), groupWorkbookCount() - 1);
    // The blocking folder is not among the entries counted above, which are the eight written
    // workbooks. It must still be there without anything moved into it.
    EXPECT_TRUE(QDir(blocked).isEmpty());

    // Without a connection nothing is written and every workbook says why.
    QTemporaryDir elsewhere;
    const QList<ExportResult> unopened = writeWorkbooksInParallel(
        groupJobs(elsewhere.path()),
        [](Status *status) {
            *status = Status::failure("打不开");
            // A null connection together with a failed status is how an opener reports failure;
            // the status text becomes the message of each result.
            return std::unique_ptr<Database>();
        },
        2);
    for (const ExportResult &result : unopened) {
        EXPECT_EQ(result.outcome, ExportResult::Outcome::Failed);
        EXPECT_EQ(result.message, "打不开");
    }
    EXPECT_TRUE(folderEntries(elsewhere.path()).isEmpty());
}

TEST_F(ParallelExportTest, AStopLeavesNoPartialFileAndKeepsTheFinishedOnes)
{
    // 总分相关统计表 was there before; 原始数据表 is finished before the stop,
    // every other workbook is half-written when it comes.
    const QString earlier = groupWorkbookPath(out.path(), 2, ".xlsx");
    writeBytes(earlier, "an earlier export");
    QList<WorkbookJob> jobs = groupJobs(out.path());
    // Starts at 1 so that job 0 is not held and can finish before the stop.
    for (qsizetype i = 1; i < jobs.size(); ++i)
        jobs[i] = heldUntilStopped(jobs[i]);

    // One worker for each job: the stop waits for eight workbooks being written at the same time,
    // which fewer workers would never reach.
    const QList<ExportResult> results =
        writeWorkbooksInParallel(jobs, connections(), int(jobs.size()), [&](const ParallelExportProgress &p) {
            // Returning false asks for the stop. Until one workbook is finished and all the others
            // have begun, the answer is true and the held jobs keep waiting.
            return !(p.finished == 1 && p.writing.size() == groupWorkbookCount() - 1);
        });
    ASSERT_EQ(results.size(), groupWorkbookCount());
    EXPECT_TRUE(results[0].ok());
    for (qsizetype i = 1; i < results.size(); ++i)
        EXPECT_EQ(results[i].outcome, ExportResult::Outcome::Stopped) << i;

    EXPECT_EQ(folderEntries(out.path()), (QStringList{"原始数据表.xlsx", "总分相关统计表.xlsx"}));
    // The old bytes survive because a workbook takes its final name only once it is complete.
    EXPECT_EQ(fileBytes(earlier), "an earlier export");
    expectWorkbookHolds(store.db(), groupWorkbookPath(out.path(), 1, ".xlsx"), groupWorkbookSheets(1, subjects));
}
