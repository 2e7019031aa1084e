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
TableLayout personalChangeLayout(const QStringList &commonSubjects);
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
};

// Replaces the four tables in `db` (this exam's file) inside the caller's
// transaction.
Status writeComparisonTables(Database &db, const ComparisonInput &input);

} // namespace tessarin
