#pragma once

#include "stats/AnalysisRun.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tessarin {

// Where the school packages go: DIR/<学校>/ with <学校>质量分析报告.pdf and
// <学校>成绩统计表.xlsx.

// A name every file system takes as one folder or file name: each of
// / \ : * ? " < > | and every control character becomes "_"; a name of dots
// only, or none, becomes underscores too ("." and ".." name other folders),
// and blanks and dots at the end are dropped (Windows drops them itself).
QString safeFileName(const QString &name);

// The folder name of each school, in the order given: its safe name, and for
// a second school whose safe name is taken (case ignored, as on Windows)
// that name followed by "_2", "_3", ….
QStringList packageFolderNames(const QStringList &schools);

QString packageReportFileName(const QString &folderName);   // <学校>质量分析报告.pdf
QString packageWorkbookFileName(const QString &folderName); // <学校>成绩统计表.xlsx

// The school folders under `folder` that exist already.
QStringList existingPackageFolders(const QString &folder, const QStringList &folderNames);
// "…等 N 个学校的文件夹已经存在" (the first few named).
QString existingFoldersText(const QString &folder, const QStringList &existing);

// The end message: the folder, the number of schools and of files, and the
// analysis items whose results were missing (their parts were not written).
QString packagesDoneMessage(const QString &folder, int schools, int files, const QList<RunItem> &missing);

} // namespace tessarin
