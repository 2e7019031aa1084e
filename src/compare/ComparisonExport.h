#pragma once

#include "exchange/GroupExport.h"

namespace tessarin {

// The workbook "进退步分析表" that the export of all tables adds when this
// exam's file holds a comparison: one sheet per comparison table that has
// rows (个人进退步, 学校进退步, 班级进退步, 未匹配学生).
QString comparisonWorkbookName();
QString comparisonWorkbookPath(const QString &folder, const QString &extension);
ExportResult exportComparisonWorkbook(Database &db, const QString &folder, const QString &extension,
                                      const ExportProgressFn &progress = {});
// The same workbook as a job of the parallel export of all tables.
WorkbookJob comparisonWorkbookJob(Database &db, const QString &folder, const QString &extension);

} // namespace tessarin
