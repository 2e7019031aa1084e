/*
 * Gives a school's workbook its value-added sheets as SQL text with bound parameters, not as rows.
 * One grouped query maps the schools to their row ranges in Zzxsb; the function handed out holds
 * that map through a shared pointer and builds each school's queries from it. The map is read
 * once, so after Zzxsb is written again the preparation must be repeated before the function is
 * used.
 */
#include "compare/ValueAddedPackage.h"

#include "compare/ValueAddedEvaluation.h"
#include "compare/ValueAddedTables.h"
#include "store/Database.h"

#include <QHash>

#include <memory>
#include <utility>

namespace tessarin {

namespace {

using Range = std::pair<qint64, qint64>;

// Where each school's students lie in Zzxsb: one run of rows per subject
// (the table holds each subject's students in the exam's row order), so a
// school reads its runs and not the whole table.
struct StudentRuns
{
    QHash<QString, QList<Range>> bySchool;
    // Counts rows, not persons: a student with rows in three subjects counts three times.
    QHash<QString, qint64> counts;
};

Status readStudentRuns(Database &db, StudentRuns *out)
{
    RecordSet rows;
    // A range runs from the lowest to the highest rowid of a subject and school, so it could also
    // span rows of other schools. That is why the rows are counted separately and studentSheet
    // still tests 学校.
    if (Status s = db.query(QStringLiteral("SELECT 学校, min(rowid), max(rowid), count(*) FROM Zzxsb "
                                           "GROUP BY 科目, 学校"),
                            {}, &rows);
        !s)
        return s;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString school = rows.text(r, 0);
        out->bySchool[school].append({rows.value(r, 1).toLongLong(), rows.value(r, 2).toLongLong()});
        out->counts[school] += rows.value(r, 3).toLongLong();
    }
    return Status::success();
}

QuerySheet studentSheet(const StudentRuns &runs, const QString &school)
{
    // A school without students reads an empty run: the sheet keeps its header.
    const QList<Range> ranges = runs.bySchool.value(school, {Range{1, 0}});
    QStringList within;
    QVariantList params;
    for (const Range &range : ranges) {
        within << QStringLiteral("rowid BETWEEN ? AND ?");
        params << range.first << range.second;
    }
    // The school is bound last, as its placeholder follows the ranges: 1-40 and 101-140 give the
    // parameters 1, 40, 101, 140, school. The brackets make the school test hold for both ranges,
    // since AND binds tighter than OR.
    params << school;
    return {QStringLiteral("增值学生"),
            QStringLiteral("SELECT * FROM Zzxsb WHERE (%1) AND 学校 = ? ORDER BY rowid")
                .arg(within.join(QStringLiteral(" OR "))),
            params, 0};
}

} // namespace

Status prepareValueAddedPackageSheets(Database &db, SchoolSheetsFn *out)
{
    *out = {};
    if (!hasValueAdded(db))
        return Status::success();
    auto runs = std::make_shared<StudentRuns>();
    if (Status s = readStudentRuns(db, runs.get()); !s)
        return s;
    *out = [runs](const QString &school) {
        SchoolSheets sheets;
        sheets.sheets << QuerySheet{QStringLiteral("增值评价"),
                                    QStringLiteral("SELECT * FROM Zzpjb WHERE 学校 = ? ORDER BY rowid"),
                                    {school},
                                    0}
                      << QuerySheet{QStringLiteral("等级转移"),
                                    QStringLiteral("SELECT * FROM Zzzyb WHERE 学校 = ? ORDER BY rowid"),
                                    {school},
                                    0}
                      << studentSheet(*runs, school);
        sheets.rows = runs->counts.value(school);
        return sheets;
    };
    return Status::success();
}

} // namespace tessarin
