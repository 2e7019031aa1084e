#include "query/ResultTables.h"

#include "store/Database.h"
#include "store/TableLayout.h"

#include <QLocale>

namespace tessarin {

Status missingResults(RunItem item)
{
    return Status::failure(
        QStringLiteral("还没有“%1”的统计结果！\r\n\r\n请先在“数据分析”中勾选“%1”并进行统计。").arg(itemName(item)));
}

QString formatStoredNumber(const QVariant &value, const QString &declaredType)
{
    if (value.isNull())
        return QString();
    const int type = value.typeId();
    if (type != QMetaType::Double && type != QMetaType::LongLong)
        return value.toString();
    // A decimal column holds a whole value as an integer: the column, not the
    // value, says how many decimals it shows.
    if (const ColumnCheck check = columnCheck({QString(), declaredType}); check.kind == ColumnCheck::Scale)
        return QString::number(value.toDouble(), 'f', check.limit);
    if (type == QMetaType::LongLong)
        return value.toString();
    return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
}

} // namespace tessarin
