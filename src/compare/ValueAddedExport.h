#pragma once

#include "exchange/GroupExport.h"

#include <optional>

namespace tessarin {

// The workbook "增值评价表" that the export of all tables adds when this exam's
// file holds a value-added evaluation: 增值评价 (Zzpjb), 增值模型 (Zzmxb),
// 等级转移 (Zzzyb) and one sheet of students per evaluated subject
// ("<科目>学生", Zzxsb), since all subjects' students may pass a sheet's rows.
QString valueAddedWorkbookName();
ExportResult exportValueAddedWorkbook(Database &db, const QString &folder, const QString &extension,
                                      const ExportProgressFn &progress = {});
// The job of the export of all tables; nothing without an evaluation.
std::optional<WorkbookJob> valueAddedWorkbookJob(Database &db, const QString &folder, const QString &extension);

} // namespace tessarin
