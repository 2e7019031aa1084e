/*
 * Turns the stored 新高考 result tables into one school's list of sheet queries. prepare() runs
 * first: it resets the object, checks that the tables are there and counts each school's students.
 * sheets() then only composes SQL text and its bound values from that state, and gives an empty
 * list as long as prepare() has not found a full set of tables.
 */
#include "packages/GaokaoSheets.h"

#include "gaokao/GaokaoSettings.h"
#include "gaokao/GaokaoTables.h"
#include "store/Database.h"
#include "store/RecordSet.h"
#include "store/SqlIdentifier.h"

namespace tessarin {

namespace {

// How a table's rows belong to a school.
enum class Rows {
    Students,   // the school's students
    Whole,      // every row: the region's grades
    WithRegion, // the region's rows and the school's (with its classes)
};

// A table not named here falls through to WithRegion, whose query filters on 学校, so a new result
// table without that column needs its own case.
Rows rowsOf(const QString &table)
{
    if (table == QStringLiteral("Xkcjb") || table == QStringLiteral("Xkjcb"))
        return Rows::Students;
    if (table == QStringLiteral("Ffqjb"))
        return Rows::Whole;
    return Rows::WithRegion;
}

} // namespace

Status GaokaoSchoolSheets::prepare(Database &db, bool *missing)
{
    *this = GaokaoSchoolSheets();
    *missing = false;
    // Without rows in Xkcjb nothing is added; it counts as missing only in a 新高考 exam, so a
    // traditional exam passes with neither flag set.
    if (!tableHasRows(db, QStringLiteral("Xkcjb"))) {
        *missing = isGaokaoExam(db);
        return Status::success();
    }
    for (const GaokaoResultTable &t : gaokaoResultTables()) {
        if (!db.tableExists(t.name)) {
            *missing = true; // made by an older run: the analysis makes all eight
            return Status::success();
        }
    }
    RecordSet counts;
    if (Status s = db.query(QStringLiteral("SELECT 学校, count(*) FROM Xkcjb GROUP BY 学校"), {}, &counts); !s)
        return s;
    for (int r = 0; r < counts.rowCount(); ++r)
        m_students.insert(counts.text(r, 0), counts.value(r, 1).toLongLong());
    m_present = true;
    return Status::success();
}

QList<QuerySheet> GaokaoSchoolSheets::sheets(const QString &school) const
{
    QList<QuerySheet> sheets;
    if (!m_present)
        return sheets;
    for (const GaokaoResultTable &t : gaokaoResultTables()) {
        // A table name cannot be a bound value, so it is quoted into the text, while the school is
        // bound.
        const QString from = QStringLiteral("SELECT * FROM %1 ").arg(quoteIdentifier(t.name));
        switch (rowsOf(t.name)) {
        case Rows::Students:
            sheets.append({t.caption, from + QStringLiteral("WHERE 学校 = ? ORDER BY rowid"), {school}, 0});
            break;
        case Rows::Whole:
            sheets.append({t.caption, from + QStringLiteral("ORDER BY rowid"), {}, 0});
            break;
        // The order inside IN (?, ?) has no effect on the result; the region's rows come first
        // only because rowid order puts them there.
        case Rows::WithRegion:
            sheets.append({t.caption,
                           from + QStringLiteral("WHERE 学校 IN (?, ?) ORDER BY rowid"),
                           {gaokaoRegionName(), school},
                           0});
            break;
        }
    }
    return sheets;
}

} // namespace tessarin
