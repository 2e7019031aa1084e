#pragma once

#include "store/Status.h"

#include <QString>

#include <vector>

namespace tessarin {

class Database;

// Ranks a value of every student row within its class, its school and the
// region, for the student tables (total scores, subject scores).
//
// A rank is 1 plus the number of rows of the scope with a strictly greater
// value: ties share a place and the next places are skipped. A row with a
// missing value (缺考: no score, no total) has no rank and counts for nobody;
// so has a row that takes no part (no 考号). A row whose school is missing or
// empty has no school and no class rank, one whose class is missing or empty
// no class rank: there is no scope to rank it in.

// Where each row belongs: a small number per school and per class (-1: none,
// so no rank in that scope), and whether it takes part.
struct RankScopes
{
    std::vector<int> school;
    std::vector<int> cls;
    int schoolCount = 0;
    int classCount = 0;
    std::vector<unsigned char> takesPart;
};

// The ranks of each row; 0 where the row has none.
struct ScopeRanks
{
    std::vector<qint32> inClass;
    std::vector<qint32> inSchool;
    std::vector<qint32> inRegion;
};

// Values in tenths, kNoScore (ExamImage.h) where missing. One sort by value
// gives all three scopes: walking down it, each scope counts the rows it has
// seen.
void rankInScopes(const std::vector<qint32> &values, const RankScopes &scopes, ScopeRanks *out);

// For a filled table: `selectSql` yields (row id, 学校, 班级, 考号, value with
// at most one decimal); the ranks go to the scratch table temp.<table>(id
// INTEGER PRIMARY KEY, class_rank, school_rank, region_rank), one row per row
// read (no rank: NULL), from which one statement writes them to their rows by
// id. The caller drops it.
Status storeScopeRanks(Database &db, const QString &selectSql, const QString &table);

} // namespace tessarin
