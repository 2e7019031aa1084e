#include "compare/ComparisonExport.h"

#include "compare/ComparisonTables.h"
#include "compare/ExamComparison.h"
#include "exchange/AddedWorkbooks.h"

#include <QDir>

namespace tessarin {

QString comparisonWorkbookName()
{
    return QStringLiteral("进退步分析表");
}

QString comparisonWorkbookPath(const QString &folder, const QString &extension)
{
    return QDir(folder).filePath(comparisonWorkbookName() + extension);
}

ExportResult exportComparisonWorkbook(Database &db, const QString &folder, const QString &extension,
                                      const ExportProgressFn &progress)
{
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
    const QString noData =
        comparisonWorkbookName() + QStringLiteral("中没有可导出的数据！\r\n\r\n你可能没有与往次考试比较。");
    if (sheets.isEmpty())
        return ExportResult::noData(noData);
    return writeExportWorkbook(db, sheets, comparisonWorkbookPath(folder, extension), noData, progress);
}

QList<AddedWorkbook> addedExportAllWorkbooks(Database &db, const QString &folder, const QString &extension)
{
    if (!hasComparison(db))
        return {};
    return {{comparisonWorkbookName(), comparisonWorkbookPath(folder, extension),
             [&db, folder, extension](const ExportProgressFn &progress) {
                 return exportComparisonWorkbook(db, folder, extension, progress);
             }}};
}

} // namespace tessarin
