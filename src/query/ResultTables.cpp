#include "query/ResultTables.h"

#include "store/Database.h"

namespace tessarin {

Status missingResults(RunItem item)
{
    return Status::failure(
        QStringLiteral("还没有“%1”的统计结果！\r\n\r\n请先在“数据分析”中勾选“%1”并进行统计。").arg(itemName(item)));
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
