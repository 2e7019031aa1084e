#include "packages/gui/SchoolPackages.h"

#include "packages/PackageFolders.h"
#include "packages/SchoolWorkbook.h"
#include "query/ChartData.h"
#include "query/gui/ReportWriter.h"

#include <QDir>

namespace tessarin {

Status loadPackageSchools(Database &db, QStringList *schools, QStringList *folderNames)
{
    if (Status s = loadChartSchools(db, schools); !s)
        return s;
    if (schools->isEmpty())
        return Status::failure(QStringLiteral("还没有班级信息，没有可以生成成绩包的学校！"));
    *folderNames = packageFolderNames(*schools);
    return Status::success();
}

Status writeSchoolPackages(Database &db, const SubjectList &subjects, const QString &folder,
                           const PackageProgressFn &progress, PackageSummary *summary)
{
    *summary = PackageSummary();
    if (subjects.isEmpty())
        return Status::failure(QStringLiteral("还没有设置科目，不能生成成绩包！"));
    QStringList schools;
    QStringList names;
    if (Status s = loadPackageSchools(db, &schools, &names); !s)
        return s;
    const QDir dir(folder);
    if (!dir.mkpath(QStringLiteral(".")))
        return Status::failure(QStringLiteral("文件夹“%1”不能建立！").arg(QDir::toNativeSeparators(folder)));

    // Read once for all schools: where each school's students lie, and the
    // scores every distribution chart counts.
    SchoolWorkbooks workbooks;
    if (Status s = workbooks.prepare(db, subjects); !s)
        return s;
    const QList<RunItem> reportMissing = missingReportResults(db, true);
    DistributionScores scores;
    if (reportMissing.isEmpty()) {
        if (Status s = scores.load(db, subjects); !s)
            return s;
    }
    for (RunItem item : runOrder()) {
        if (workbooks.missingItems().contains(item) || reportMissing.contains(item))
            summary->missing.append(item);
    }

    const int steps = int(schools.size()) * 2;
    int step = 0;
    auto stopped = [&] {
        summary->outcome = PackageSummary::Outcome::Stopped;
        return Status::success();
    };
    for (qsizetype i = 0; i < schools.size(); ++i) {
        const QString &school = schools[i];
        const QDir schoolDir(dir.filePath(names[i]));
        if (!dir.mkpath(names[i]))
            return Status::failure(
                QStringLiteral("文件夹“%1”不能建立！").arg(QDir::toNativeSeparators(schoolDir.path())));

        if (progress && !progress(++step, steps, QStringLiteral("正在生成%1的质量分析报告……").arg(school)))
            return stopped();
        if (reportMissing.isEmpty()) {
            ReportOptions options;
            options.school = school;
            options.scores = &scores;
            const QString path = schoolDir.filePath(packageReportFileName(names[i]));
            if (Status s = generateReport(db, subjects, options, path); !s)
                return s;
            ++summary->files;
        }

        if (progress && !progress(++step, steps, QStringLiteral("正在生成%1的成绩统计表……").arg(school)))
            return stopped();
        if (workbooks.hasSheets()) {
            const QString path = schoolDir.filePath(packageWorkbookFileName(names[i]));
            const ExportResult written = workbooks.write(db, school, path, [&](const ExportProgress &) {
                return !progress || progress(step, steps, QStringLiteral("正在生成%1的成绩统计表……").arg(school));
            });
            if (written.outcome == ExportResult::Outcome::Stopped)
                return stopped();
            if (!written.ok())
                return written.status();
            ++summary->files;
        }
        ++summary->schools;
    }
    return Status::success();
}

} // namespace tessarin
