#pragma once

#include "store/Status.h"

#include <QStringList>

namespace tessarin {

class ClassSubjectBase;
class Database;
class GroupBandCounts;

// The per-class rows of a band table: one row per class record with score
// rows, in class-table order, with the record's 学校, 班级, a teacher (of
// subject `subject` in list order, or the head teacher for -1), 学生基数 and
// 参评人数, its pair's rows with a name (参考人数) — for a subject the head
// counts of its base rows, which are its choosers' where only some students
// take it (SubjectHeadCounts.h) — and the counts of the
// terms first … first + bands − 1. `columns` name the table's columns in
// that order. Appended to `table` in the caller's transaction; the engine
// checks the rows only when the texts are not shown to fit their columns.
Status insertClassBandRows(Database &db, const QString &table, const QStringList &columns, const ClassSubjectBase &base,
                           int subject, const GroupBandCounts &counts, size_t first, size_t bands);

} // namespace tessarin
