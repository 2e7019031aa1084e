/*
 * Gathers the tables of a value-added evaluation into one workbook, either at once or as a job
 * that is run later. Both ways test hasValueAdded first. They share one sheet list and one path
 * rule, so a job's weight and path describe the workbook it writes.
 */
#include "compare/ValueAddedExport.h"

#include "compare/ValueAddedEvaluation.h"
#include "compare/ValueAddedTables.h"
#include "store/Database.h"

#include <QDir>

namespace tessarin {

namespace {

QString workbookPath(const QString &folder, const QString &extension)
{
    return QDir(folder).filePath(valueAddedWorkbookName() + extension);
}

QList<ExportSheet> valueAddedSheets(Database &db)
{
    QList<ExportSheet> sheets{{valueAddedUnitTable(), QStringLiteral("增值评价"), {}, false, false},
                              {valueAddedModelTable(), QStringLiteral("增值模型"), {}, false, false},
                              {valueAddedTransitionTable(), QStringLiteral("等级转移"), {}, false, false}};
    // Zzmxb can hold a subject once per level, so DISTINCT leaves one student sheet for each. If
    // the query fails, the three fixed sheets are still returned.
    RecordSet subjects;
    if (db.query(QStringLiteral("SELECT DISTINCT 科目 FROM Zzmxb ORDER BY rowid"), {}, &subjects)) {
        for (int r = 0; r < subjects.rowCount(); ++r) {
            const QString subject = subjects.text(r, 0);
            sheets.append({valueAddedStudentTable(), subject + QStringLiteral("学生"), subject, false, false});
        }
    }
    return sheets;
}

} // namespace

QString valueAddedWorkbookName()
{
    return QStringLiteral("增值评价表");
}

ExportResult exportValueAddedWorkbook(Database &db, const QString &folder, const QString &extension,
                                      const ExportProgressFn &progress)
{
    const QString noData =
        valueAddedWorkbookName() + QStringLiteral("中没有可导出的数据！\r\n\r\n你可能还没有进行增值评价。");
    if (!hasValueAdded(db))
        return ExportResult::noData(noData);
    return writeExportWorkbook(db, valueAddedSheets(db), workbookPath(folder, extension), noData, progress);
}

std::optional<WorkbookJob> valueAddedWorkbookJob(Database &db, const QString &folder, const QString &extension)
{
    if (!hasValueAdded(db))
        return std::nullopt;
    WorkbookJob job;
    job.name = valueAddedWorkbookName();
    job.path = workbookPath(folder, extension);
    job.weight = estimatedRows(db, valueAddedSheets(db));
    // Folder and extension are captured by value because the job outlives this call. The
    // connection is the one given when the job runs, not db, and the evaluation is tested for
    // again on it.
    job.write = [folder, extension](Database &connection, const ExportProgressFn &progress) {
        return exportValueAddedWorkbook(connection, folder, extension, progress);
    };
    return job;
}

} // namespace tessarin
