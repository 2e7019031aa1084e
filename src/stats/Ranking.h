#pragma once

#include "store/Status.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tessarin {

class Database;

// How every ranking of the statistics is decided: a row's rank is 1 plus the
// number of rows of its scope with a strictly greater value, so equal values
// share a place and the places after them are skipped (90, 85, 85, 80 rank
// 1, 2, 2, 4). A row whose value is empty (缺考: no score, no total, a group
// without scores) gets no rank and counts for no other row; so does a row with
// an empty scope value (no school or class to rank it in). The database ranks
// with RANK() OVER (PARTITION BY scope ORDER BY value DESC): one sort per
// scope, never a count per row.
//
// Use, either
//   - inside a SELECT (for instance an INSERT … SELECT that fills a table):
//       rankExpression(quoteIdentifier("平均分"), {quoteIdentifier("科目")})
//     gives the rank of each selected row among the selected rows; or
//   - on a filled table, writing each row's rank into its own row (by rowid):
//       writeRanks(db, "Zfmcb", "总分",
//                  {{"班名次", {"学校", "班级"}}, {"校名次", {"学校"}}, {"片名次", {}}},
//                  hasExamNumberCondition());
//     Names are given verbatim and quoted here.

// One rank column and the columns that bound its scope (none: the whole table).
struct RankPass
{
    QString rankColumn;
    QStringList scope;
};

// The rank of `valueSql` among the rows of the same `scopeSql` values, NULL
// where the value or a scope value is empty (NULL or ''). Both are SQL
// fragments (quote names with quoteIdentifier). `partitionExtraSql`, when
// given, is put in front of the scope, to keep rows that take no part apart.
QString rankExpression(const QString &valueSql, const QStringList &scopeSql, const QString &partitionExtraSql = {});

// Ranks `valueColumn` of `table` into every pass's rank column with one
// statement. `eligible` is a fixed SQL condition on the row: a row failing it
// takes no rank (its rank columns become empty) and counts for nobody; empty
// means every row takes part. Run it inside the caller's transaction.
Status writeRanks(Database &db, const QString &table, const QString &valueColumn, const QList<RankPass> &passes,
                  const QString &eligible = {});

// The condition "the row has an exam number": rows without 考号 are not ranked
// in the total-score and subject ranking tables.
QString hasExamNumberCondition();

} // namespace tessarin
