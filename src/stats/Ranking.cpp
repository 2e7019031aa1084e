#include "stats/Ranking.h"

#include "store/Database.h"
#include "store/SqlIdentifier.h"

namespace tessarin {

QString rankExpression(const QString &valueSql, const QStringList &scopeSql, const QString &partitionExtraSql)
{
    QStringList partition;
    if (!partitionExtraSql.isEmpty())
        partition << partitionExtraSql;
    partition << scopeSql;
    const QString window =
        partition.isEmpty()
            ? QStringLiteral("ORDER BY %1 DESC").arg(valueSql)
            : QStringLiteral("PARTITION BY %1 ORDER BY %2 DESC").arg(partition.join(QLatin1Char(',')), valueSql);
    // Empty values sort last in a descending order, so they never push another
    // row down; they get no rank themselves. A row without a scope value has
    // no scope to be ranked in; it shares its partition only with other such
    // rows, so it pushes down no row that is ranked.
    QStringList unranked{valueSql + QStringLiteral(" IS NULL")};
    for (const QString &scope : scopeSql)
        unranked << QStringLiteral("coalesce(%1, '') = ''").arg(scope);
    return QStringLiteral("(CASE WHEN %1 THEN NULL ELSE RANK() OVER (%2) END)")
        .arg(unranked.join(QStringLiteral(" OR ")), window);
}

Status writeRanks(Database &db, const QString &table, const QString &valueColumn, const QList<RankPass> &passes,
                  const QString &eligible)
{
    if (passes.isEmpty())
        return Status::success();
    const QString t = quoteIdentifier(table);
    const QString value = quoteIdentifier(valueColumn);
    QStringList ranks;
    QStringList assignments;
    QStringList clears;
    for (qsizetype i = 0; i < passes.size(); ++i) {
        QStringList scope;
        for (const QString &column : passes[i].scope)
            scope << quoteIdentifier(column);
        const QString alias = QStringLiteral("r%1").arg(i);
        ranks << rankExpression(value, scope) + QStringLiteral(" AS ") + alias;
        assignments << quoteIdentifier(passes[i].rankColumn) + QStringLiteral(" = ranked.") + alias;
        clears << quoteIdentifier(passes[i].rankColumn) + QStringLiteral(" = NULL");
    }
    const QString where = eligible.isEmpty() ? QString() : QStringLiteral(" WHERE ") + eligible;
    // Each rank goes to its own row through the row id, so rows that share any
    // key (an exam number, a school and class) are never confused.
    const QString sql = QStringLiteral("UPDATE %1 SET %2 FROM (SELECT rowid AS id, %3 FROM %1%4) AS ranked "
                                       "WHERE %1.rowid = ranked.id")
                            .arg(t, assignments.join(QLatin1Char(',')), ranks.join(QLatin1Char(',')), where);
    if (Status s = db.exec(sql); !s)
        return s;
    if (eligible.isEmpty())
        return Status::success();
    return db.exec(
        QStringLiteral("UPDATE %1 SET %2 WHERE NOT coalesce((%3), 0)").arg(t, clears.join(QLatin1Char(',')), eligible));
}

QString hasExamNumberCondition()
{
    return QStringLiteral("(考号 IS NOT NULL AND 考号 <> '')");
}

} // namespace tessarin
