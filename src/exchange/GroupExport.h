#pragma once

#include "exchange/ParallelExport.h"

namespace tessarin {

// The workbooks of fixed sheets that the export of all tables writes
// (exchange/ExportAllCatalogue.h), numbered as kinds from 1 in their order:
// 原始数据表, 总分相关统计表, 单科校两率一分统计表, 单科班两率一分统计表,
// 单科教师两率一分统计表, 单科分数排名统计表, 单科分段人数统计表, then those
// registered from above (质量分析表, one sheet per quality table).
int groupWorkbookCount();
QString groupWorkbookName(int kind);
// The sheets of a kind for the given subjects; the per-subject kinds have one
// sheet per subject, however many there are.
QList<ExportSheet> groupWorkbookSheets(int kind, const SubjectList &subjects);
// The file a kind is written to: folder + name + extension (".xls" or ".xlsx").
QString groupWorkbookPath(const QString &folder, int kind, const QString &extension);

// "<workbook>中没有可导出的数据！" and "你可能没有进行此项分析统计。" on two lines.
QString groupNoDataMessage(int kind);
// "无任何科目，没有可导出的数据！"
QString noSubjectsToExportMessage();

// Writes one kind's workbook into `folder`, replacing a file of that name only
// once the new one is complete. A sheet without rows (a statistic that was
// not run, or a table that does not exist) refuses the workbook with
// groupNoDataMessage() and writes nothing.
ExportResult ExportGroupWorkbook(Database &db, const SubjectList &subjects, int kind, const QString &folder,
                                 const QString &extension, const ExportProgressFn &progress = {});

// The same workbook as a job of a parallel run, weighed by its tables' rows.
WorkbookJob groupWorkbookJob(Database &db, const SubjectList &subjects, int kind, const QString &folder,
                             const QString &extension);

// A file system's root ("/", "C:/"): the export refuses to fill it with files.
bool isRootFolder(const QString &folder);
// "不能选择保存在根目录中，…", shown under the title rootFolderTitle().
QString rootFolderMessage();
QString rootFolderTitle(); // 保存位置提示

// The checks on the folder the user chose: not a root (rootFolderMessage()),
// an existing folder.
Status checkExportFolder(const QString &folder);

// Makes a missing export folder with the folders above it, as command-line
// tools do (the window lets the user choose an existing one); `created` tells
// whether it was missing. A root is refused as checkExportFolder() does.
Status makeExportFolder(const QString &folder, bool *created);

} // namespace tessarin
