/*
 * Reads a cell by column name; an unknown name gives a null QVariant.
 */
#include "store/RecordSet.h"

namespace tessarin {

QVariant RecordSet::value(int row, const QString &column) const
{
    const int index = columnIndex(column);
    if (index < 0)
        return {};
    return value(row, index);
}

} // namespace tessarin
