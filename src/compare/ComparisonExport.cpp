/*
 * Writes the results of an exam comparison to one workbook, a sheet for each comparison table that
 * has rows. The export can run directly or be packed as a job that carries a name, a path and a
 * weight and is run later. Both ways share the same sheet selection and file path, and the job
 * calls the direct export when it runs.
 */
#include "compare/ComparisonExport.h"

#include "compare/ComparisonTables.h"
#include "compare/ExamComparison.h"

#include <QDir>

namespace tessarin {

QString comparisonWorkbookName()
{
    return QStringLiteral("进退步分析表");
}

QString comparisonWorkbookPath(const QString &folder, const QString &extension)
{
    // The extension is appended unchanged, so it has to bring its own dot, as in ".xlsx".
    return QDir(folder).filePath(comparisonWorkbookName() + extension);
}

namespace {

QList<ExportSheet> comparisonSheets(Database &db)
{
    // Names and tables are paired by index: the order must match comparisonTableNames(), and there
    // must be a name for each table.
    const QStringList sheetNames{QStringLiteral("个人进退步"), QStringLiteral("学校进退步"),
                                 QStringLiteral("班级进退步"), QStringLiteral("未匹配学生")};
    const QStringList tables = comparisonTableNames();
    // A comparison where every student matched has no 未匹配 rows: that sheet
    // is left out rather than the workbook refused.
    QList<ExportSheet> sheets;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        if (tableHasRows(db, tables[i]))
            sheets.append({tables[i], sheetNames[i], {}, false});
    }
    return sheets;
}

} // namespace

ExportResult exportComparisonWorkbook(Database &db, const QString &folder, const QString &extension,
                                      const ExportProgressFn &progress)
{
    const QList<ExportSheet> sheets = comparisonSheets(db);
    const QString noData =
        comparisonWorkbookName() + QStringLiteral("中没有可导出的数据！\r\n\r\n你可能没有与往次考试比较。");
    if (sheets.isEmpty())
        return ExportResult::noData(noData);
    return writeExportWorkbook(db, sheets, comparisonWorkbookPath(folder, extension), noData, progress);
}

WorkbookJob comparisonWorkbookJob(Database &db, const QString &folder, const QString &extension)
{
    WorkbookJob job;
    job.name = comparisonWorkbookName();
    job.path = comparisonWorkbookPath(folder, extension);
    // Estimated when the job is created; the sheets are chosen again when it is written.
    job.weight = estimatedRows(db, comparisonSheets(db));
    // The strings are captured by value and the database comes in as a parameter, so the job can
    // run after this call has returned and on another connection than db.
    job.write = [folder, extension](Database &connection, const ExportProgressFn &progress) {
        return exportComparisonWorkbook(connection, folder, extension, progress);
    };
    return job;
}

} // namespace tessarin
