#pragma once

#include "exchange/TableExport.h"
#include "store/Status.h"

#include <QList>
#include <QString>

#include <functional>

namespace tessarin {

class Database;

// The catalogue of the sheets a subsystem above packages adds to every
// school's workbook <学校>成绩统计表.xlsx (compare: the school's rows of the
// value-added tables). They follow the workbook's own sheets, by position.
//
// The package's report needs no entry here: it is that school's report, so
// a subsystem's report chapter (query/ReportChapters.h) is in it already,
// written for the school (ReportSection::school()).
//
// Registration happens once, at program start, before any package is
// written: the programs call registerSubsystems() (programs/Subsystems.h),
// which calls each subsystem's own registration. Tests of an added sheet call
// that subsystem's registration.

// One school's added sheets, and about how many rows they hold (what the
// workbook's progress counts towards).
struct SchoolSheets
{
    QList<QuerySheet> sheets;
    qint64 rows = 0;
};
using SchoolSheetsFn = std::function<SchoolSheets(const QString &school)>;

// What a registrant supplies.
struct PackageSheets
{
    QString key;      // unique (value-added)
    int position = 0; // among the added sheets; one on the same position comes after
    // Looks once, before the first school, at what the subsystem has to add
    // (where each school's rows lie). Leaves `out` empty when it adds nothing
    // to this exam's packages (no evaluation made); a failure ends the
    // packages with it. The function it gives runs on the workbooks' thread.
    std::function<Status(Database &db, SchoolSheetsFn *out)> prepare;
};

// Adds an entry. A key registered before keeps its first entry.
void registerPackageSheets(PackageSheets entry);

// The prepared sheet makers of every entry that adds sheets, by position.
Status preparePackageSheets(Database &db, QList<SchoolSheetsFn> *out);

} // namespace tessarin
