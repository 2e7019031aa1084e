#include "query/ResultTables.h"

#include "store/Database.h"
#include "store/SqlIdentifier.h"

namespace tessarin {

bool tableHasRows(Database &db, const QString &table)
{
    if (!db.tableExists(table))
        return false;
    RecordSet rows;
    return db.query(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(quoteIdentifier(table)), {}, &rows).ok() &&
           !rows.isEmpty();
}

Status missingResults(RunItem item)
{
    QString caption = itemCaption(item);
    const qsizetype hint = caption.indexOf(QStringLiteral("  ("));
    if (hint >= 0)
        caption = caption.left(hint); // without the setting hint
    return Status::failure(
        QStringLiteral("还没有“%1”的统计结果！\r\n\r\n请先在“数据分析”中勾选“%1”并进行统计。").arg(caption));
}

QString formatStoredNumber(const QVariant &value)
{
    if (value.isNull())
        return QString();
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? QString::number(d, 'f', 2) : value.toString();
}

} // namespace tessarin
