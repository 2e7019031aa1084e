#pragma once

#include "compare/ExamResults.h"
#include "compare/StudentMatching.h"
#include "store/Status.h"
#include "store/TableLayout.h"

#include <QStringList>

namespace tessarin {

class Database;

// The four tables a comparison leaves in this exam's file, each replaced as a
// whole by the next comparison. Every 进退 is positive for progress: ranks
// 上次 − 本次, 比均率 and 标准分 本次 − 上次; an empty value on either side
// gives an empty 进退.
//   Grjtb  one row per matched student, by 本次片名次 (empty last)
//   Xjtb   per school and common subject, then 总分
//   Bjtb   per class and common subject, then 总分
//   Wppb   the students of either exam that were not matched
inline QString personalChangeTable()
{
    return QStringLiteral("Grjtb");
}
inline QString schoolChangeTable()
{
    return QStringLiteral("Xjtb");
}
inline QString classChangeTable()
{
    return QStringLiteral("Bjtb");
}
inline QString unmatchedTable()
{
    return QStringLiteral("Wppb");
}
QStringList comparisonTableNames();

// Grjtb's columns of one subject: <科目>上次名次, <科目>本次名次, <科目>进退.
QStringList subjectChangeColumns(const QString &subject);
// Grjtb: the totals, the common subjects, and in a comparison of two 新高考
// exams (`categories`) the student's 上次类别 and 本次类别 last.
TableLayout personalChangeLayout(const QStringList &commonSubjects, bool categories = false);
TableLayout schoolChangeLayout();
TableLayout classChangeLayout();
TableLayout unmatchedLayout();

// What the tables are computed from.
struct ComparisonInput
{
    const ExamResults &current;
    const ExamResults &earlier;
    const StudentMatching &matching;
    // The subjects both exams have, as indices into each exam's list, in this
    // exam's order.
    std::vector<qsizetype> currentSubjects, earlierSubjects;

    // Whether the totals are compared at all: not between a 新高考 exam and
    // a traditional one, whose totals are sums of different things.
    bool totalsCompared() const { return current.gaokao == earlier.gaokao; }
    // Whether the totals of both exams are ranked within 类别.
    bool byCategory() const { return current.gaokao && earlier.gaokao; }
    // Whether the 进退 of the total of this exam's student `i` and the earlier
    // exam's student `j` is taken: the totals are compared and, ranked within
    // 类别, the student has the same 类别 in both.
    bool totalChangeTaken(size_t i, size_t j) const;
};

// Replaces the four tables in `db` (this exam's file) inside the caller's
// transaction.
Status writeComparisonTables(Database &db, const ComparisonInput &input);

} // namespace tessarin
