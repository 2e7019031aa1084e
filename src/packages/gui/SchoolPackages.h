#pragma once

#include "stats/AnalysisRun.h"
#include "store/Status.h"
#include "store/Subjects.h"

#include <QList>
#include <QString>

#include <functional>

namespace tessarin {

class Database;
class Session;

// 为各校生成成绩包: for every school of the class records a folder
// DIR/<学校>/ with the school's quality-analysis report and its statistics
// workbook (packages/SchoolWorkbook.h). Each file is written whole or not at
// all; a result table that is missing leaves its part out and is named.

// Receives the step just begun (from 1) of `steps` (two per school) with its
// text; returning false stops after the file being written, which is then
// not written.
using PackageProgressFn = std::function<bool(int step, int steps, const QString &text)>;

struct PackageSummary
{
    enum class Outcome { Written, Stopped };
    Outcome outcome = Outcome::Written;
    int schools = 0;        // schools whose package is complete
    int files = 0;          // files written
    QList<RunItem> missing; // analysis items whose parts were left out
};

// The schools and their folder names (packages/PackageFolders.h).
Status loadPackageSchools(Database &db, QStringList *schools, QStringList *folderNames);

// Writes every school's package into `folder` (made when missing). School
// folders that exist are written into, each file replaced only by a
// complete one: the caller asks before. The reports are drawn on this
// thread (it needs a QApplication for the charts) while the workbooks are
// written beside it on a second connection of the session's own.
Status writeSchoolPackages(Session &session, const QString &folder, const PackageProgressFn &progress,
                           PackageSummary *summary);

} // namespace tessarin
