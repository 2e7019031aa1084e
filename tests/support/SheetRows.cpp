/*
 * Builds a sheet from rows of strings; an empty string is skipped but still counts as a column.
 */
#include "SheetRows.h"

namespace tessarin::test {

SheetData textSheet(const QList<QStringList> &rows)
{
    SheetData sheet;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            if (!rows[r][c].isEmpty())
                sheet.set(r, c, Cell::fromText(rows[r][c]));
        }
    }
    return sheet;
}

} // namespace tessarin::test
