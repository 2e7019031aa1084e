#pragma once

#include "exchange/ParallelExport.h"
#include "exchange/TableExport.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tessarin {

class Database;

// The catalogue of the workbooks that "一键导出所有表" (and `tessarin-cli
// export-all`) writes side by side into one folder. Exchange's own seven are
// in it from the start; a subsystem above adds its workbook here (quality its
// 质量分析表, compare its 进退步分析表).
//
// Registration happens once, at program start, before any export: the
// programs call registerSubsystems() (programs/Subsystems.h), which calls each
// subsystem's own registration. Tests that export an added workbook call that
// subsystem's registration.
struct ExportAllWorkbook
{
    // The file's name without its extension; messages name the workbook by it.
    QString name;
    // Where it stands among the others, in the order they are written and
    // named to the user: exchange's own stand at 10, 20, … 70 (原始数据表 …
    // 单科分段人数表); one on the same position as another comes after it.
    int position = 0;
    // Set exactly one of the two:
    // A workbook every export of all tables writes, with these sheets for the
    // subjects. A sheet without rows (an item not run) refuses the workbook
    // with groupNoDataMessage() unless the sheet may be empty.
    std::function<QList<ExportSheet>(const SubjectList &subjects)> sheets;
    // A workbook that only some files hold (a comparison made): its job, or
    // nothing when this file has none of it (then it is left out silently).
    std::function<std::optional<WorkbookJob>(Database &db, const QString &folder, const QString &extension)> job;
};

// Adds a workbook. A name registered before keeps its first entry.
void registerExportAllWorkbook(ExportAllWorkbook workbook);

// Every workbook of the export of all tables that this file holds, in their order.
QList<WorkbookJob> exportAllJobs(Database &db, const SubjectList &subjects, const QString &folder,
                                 const QString &extension);

} // namespace tessarin
