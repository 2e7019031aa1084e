/*
 * Hands the gathered cells over one at a time from a flat array stored row by row: with 3 columns,
 * row 2, column 1 is element 2 × 3 + 1 = 7.
 */
#include "quality/ResultRows.h"

namespace tessarin {

void ResultRows::value(qint64 row, int column, Cell &cell) const
{
    const Value &v = m_cells[size_t(row * m_columns + column)];
    switch (v.kind) {
    case Kind::Integer:
        return cell.setInteger(v.number);
    case Kind::Tenths:
        return cell.setReal(double(v.number) / 10.0);
    case Kind::Hundredths:
        return cell.setReal(double(v.number) / 100.0);
    case Kind::Text:
        return cell.setText(v.text);
    case Kind::Null:
        break;
    }
    cell.setNull();
}

} // namespace tessarin
