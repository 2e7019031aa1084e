/*
 * Makes the folders, then draws the reports on the calling thread while a WorkbookThread writes
 * the workbooks, both taking the schools in the same order. Schools, folder names and workbook
 * paths are parallel lists, so one index picks a school in all of them. The two threads share the
 * prepared workbooks and the school list, plus two atomics: a stop flag and the count of written
 * workbooks, which feeds the progress steps. Once the thread may be running, every return goes
 * through finish(), which joins it before counting files.
 */
#include "packages/gui/SchoolPackages.h"

#include "packages/PackageFolders.h"
#include "packages/SchoolWorkbook.h"
#include "query/ChartData.h"
#include "query/gui/ReportWriter.h"
#include "store/Session.h"
#include "ui/ReportFont.h"

#include <QDir>

#include <atomic>
#include <chrono>
#include <future>

namespace tessarin {

namespace {

// The workbooks of every school, written in order on a thread of their own
// with a connection of their own. Stops at the next row batch when asked;
// the workbook being written then is not saved.
class WorkbookThread
{
  public:
    WorkbookThread(const SchoolWorkbooks &workbooks, const QStringList &schools, QList<QString> paths)
        : m_workbooks(workbooks)
        , m_schools(schools)
        , m_paths(std::move(paths))
    {
    }
    // Joins before the members are destroyed, since run() still uses them.
    ~WorkbookThread() { stopAndWait(); }

    void start(const QString &databasePath, const QByteArray &key)
    {
        // The async policy matters: a deferred task would never show as ready in finished(), and
        // the loop polling it would not end.
        m_result = std::async(std::launch::async, [this, databasePath, key] { return run(databasePath, key); });
    }
    int written() const { return m_written; }
    bool finished() const
    {
        // Waits up to 50 ms, which paces the caller's progress loop. A thread that was never
        // started counts as finished.
        return !m_result.valid() || m_result.wait_for(std::chrono::milliseconds(50)) == std::future_status::ready;
    }
    // Failure of the thread, once finished.
    Status wait() { return m_result.valid() ? m_result.get() : Status::success(); }
    void stopAndWait()
    {
        // The flag goes first, or the wait would last through all remaining schools. The future
        // stays valid, so wait() can still fetch the status.
        m_stop = true;
        if (m_result.valid())
            m_result.wait();
    }

  private:
    Status run(const QString &databasePath, const QByteArray &key)
    {
        Status status;
        std::unique_ptr<Database> db = Database::open(databasePath, key, &status);
        if (!db)
            return status;
        for (qsizetype i = 0; i < m_schools.size() && !m_stop; ++i) {
            const ExportResult result =
                m_workbooks.write(*db, m_schools[i], m_paths[i], [this](const ExportProgress &) { return !m_stop; });
            // A stop is not a failure: the status is success and the unsaved workbook is not
            // counted.
            if (result.outcome == ExportResult::Outcome::Stopped)
                break;
            if (!result.ok())
                return result.status();
            ++m_written;
        }
        return Status::success();
    }

    // Both are references and must outlive this object; writeSchoolPackages() declares them before
    // it.
    const SchoolWorkbooks &m_workbooks;
    const QStringList &m_schools;
    const QList<QString> m_paths;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_written = 0;
    std::future<Status> m_result;
};

} // namespace

Status loadPackageSchools(Database &db, QStringList *schools, QStringList *folderNames)
{
    if (Status s = loadChartSchools(db, schools); !s)
        return s;
    if (schools->isEmpty())
        return Status::failure(QStringLiteral("还没有班级信息，没有可以生成成绩包的学校！"));
    *folderNames = packageFolderNames(*schools);
    return Status::success();
}

Status writeSchoolPackages(Session &session, const QString &folder, const PackageProgressFn &progress,
                           PackageSummary *summary)
{
    *summary = PackageSummary();
    // Refused before any folder is made: a report without its font is boxes.
    if (Status s = useReportFont(); !s)
        return s;
    Database &db = session.db();
    const SubjectList &subjects = session.subjects();
    if (subjects.isEmpty())
        return Status::failure(QStringLiteral("还没有设置科目，不能生成成绩包！"));
    QStringList schools;
    QStringList names;
    if (Status s = loadPackageSchools(db, &schools, &names); !s)
        return s;
    const QDir dir(folder);
    for (const QString &name : names) {
        if (!dir.mkpath(name))
            return Status::failure(
                QStringLiteral("文件夹“%1”不能建立！").arg(QDir::toNativeSeparators(dir.filePath(name))));
    }

    // Read once for all schools: where each school's students lie, and the
    // scores every distribution chart counts.
    SchoolWorkbooks workbooks;
    if (Status s = workbooks.prepare(db, subjects); !s)
        return s;
    const QList<RunItem> reportMissing = missingReportResults(db, true);
    DistributionScores scores;
    // One missing result drops the reports of every school, so the scores are not loaded then.
    if (reportMissing.isEmpty()) {
        if (Status s = scores.load(db, subjects); !s)
            return s;
    }
    // Walking runOrder() keeps the items in its order and lists one that both parts lack only
    // once.
    for (RunItem item : runOrder()) {
        if (workbooks.missingItems().contains(item) || reportMissing.contains(item))
            summary->missing.append(item);
    }

    QList<QString> workbookPaths;
    for (const QString &name : names)
        workbookPaths << QDir(dir.filePath(name)).filePath(packageWorkbookFileName(name));
    WorkbookThread workbookThread(workbooks, schools, workbookPaths);
    if (workbooks.hasSheets())
        workbookThread.start(session.databasePath(), session.settings().databaseKey);

    const bool reports = reportMissing.isEmpty();
    // With both parts present 3 schools give 6 steps, with one part 3.
    const int perSchool = int(reports) + int(workbooks.hasSheets());
    const int steps = int(schools.size()) * perSchool;
    int reportsWritten = 0;
    ReportMemo memo; // what every school's report finds alike, found once
    // Reports the files done so far; false once the user stopped.
    auto report = [&](const QString &text) {
        return !progress || progress(reportsWritten + workbookThread.written() + 1, steps, text);
    };
    auto finish = [&](bool stopped) {
        if (stopped)
            workbookThread.stopAndWait();
        // The counts below are read after this, when the thread can no longer raise them.
        Status status = workbookThread.wait();
        summary->outcome = stopped ? PackageSummary::Outcome::Stopped : PackageSummary::Outcome::Written;
        summary->files = reportsWritten + workbookThread.written();
        // Both parts run in school order, so the smaller count is the number of complete packages:
        // 5 reports and 3 workbooks make 3.
        summary->schools = !reports                ? workbookThread.written()
                           : workbooks.hasSheets() ? std::min(reportsWritten, workbookThread.written())
                                                   : reportsWritten;
        return status;
    };

    for (qsizetype i = 0; reports && i < schools.size(); ++i) {
        if (!report(QStringLiteral("正在生成%1的质量分析报告……").arg(schools[i])))
            return finish(true);
        ReportOptions options;
        options.school = schools[i];
        options.scores = &scores;
        options.memo = &memo;
        const QString path = QDir(dir.filePath(names[i])).filePath(packageReportFileName(names[i]));
        if (Status s = generateReport(db, subjects, options, path); !s) {
            (void)finish(true); // the report's failure is what the user hears of
            return s;
        }
        ++reportsWritten;
    }
    while (!workbookThread.finished()) {
        // The count can reach the number of schools before the future is ready; the clamp keeps
        // the index valid, so 3 written of 3 gives 2.
        const int next = std::min<int>(workbookThread.written(), int(schools.size()) - 1);
        if (!report(QStringLiteral("正在生成%1的成绩统计表……").arg(schools[next])))
            return finish(true);
    }
    // A workbook failure surfaces here, after the reports are done, as the thread's status.
    return finish(false);
}

} // namespace tessarin
