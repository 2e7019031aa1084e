#include "quality/ResultRows.h"

namespace tessarin {

void ResultRows::value(qint64 row, int column, Cell &cell) const
{
    const Value &v = m_cells[size_t(row * m_columns + column)];
    switch (v.kind) {
    case Kind::Integer:
        return cell.setInteger(v.number.integer);
    case Kind::Real:
        return cell.setReal(v.number.real);
    case Kind::Text:
        return cell.setText(v.text);
    case Kind::Null:
        break;
    }
    cell.setNull();
}

} // namespace tessarin
