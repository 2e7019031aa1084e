#pragma once

#include "store/Status.h"

#include <QString>

namespace tessarin {

class Database;

// Ranks a value of every row within its class, its school and the region, for
// the student tables (total scores, subject scores).
//
// `selectSql` yields (row id, 学校, 班级, 考号, value). A rank is 1 plus the
// number of rows of the scope with a strictly greater value: ties share a
// place and the next places are skipped. A missing value ranks 1 and counts
// for nobody; a row without 考号 takes no rank and counts for nobody; a row
// whose school or class is missing is alone in that scope.
//
// The ranks go to the scratch table temp.<table>(id INTEGER PRIMARY KEY,
// class_rank, school_rank, region_rank), one row per row read (no rank:
// NULL), from which one set-based statement writes them to their rows by id.
// The caller drops it.
//
// The rows are ranked in memory rather than with three RANK() windows:
// reading five columns, three sorts and one write of the ranks is several
// times faster than three passes through the database's sorter (the
// benchmark measures both paths' result against the floor).
Status storeScopeRanks(Database &db, const QString &selectSql, const QString &table);

} // namespace tessarin
