/*
 * Hands cells gathered in memory to an insert, and works out from the same cells whether the
 * engine may skip its checks. The cells lie row by row in one flat vector. BlockedRows answers
 * from one such block, refilled when a row outside it is asked for.
 */
#include "store/ResultRows.h"

#include "store/ProvenChecks.h"
#include "store/TableLayout.h"

#include <algorithm>

namespace tessarin {

void ResultRows::value(qint64 row, int column, Cell &cell) const
{
    const Value &v = m_cells[size_t(row * m_columns + column)];
    switch (v.kind) {
    case Kind::Integer:
        return cell.setInteger(v.number);
    case Kind::Tenths:
        return cell.setReal(tenthsValue(v.number));
    case Kind::Hundredths:
        return cell.setReal(hundredthsValue(v.number));
    case Kind::Thousandths:
        return cell.setReal(double(v.number) / 1000.0);
    case Kind::Text:
        return cell.setText(v.text);
    case Kind::Null:
        break;
    }
    cell.setNull();
}

void BlockedRows::value(qint64 row, int column, Cell &cell) const
{
    // With blocks of 1024 and 1500 rows, row 1024 falls outside the first block and the refill
    // asks for the 476 rows left.
    if (m_first < 0 || row < m_first || row >= m_first + m_block.rowCount()) {
        m_block.clear();
        m_first = row;
        fill(row, std::min(m_blockRows, rowCount() - row), m_block);
    }
    m_block.value(row - m_first, column, cell);
}

RowChecks ResultRows::checksFor(const TableLayout &layout) const
{
    // Declarations pair with the layout's columns by position, and the loop indexes the layout by
    // it.
    if (layout.columns.size() != m_columns)
        return RowChecks::ByEngine;
    QList<Written> written;
    for (int c = 0; c < m_columns; ++c) {
        // A column that holds only NULL passes any check.
        Kind kind = Kind::Null;
        Written declared =
            columnCheck(layout.columns[c]).kind == ColumnCheck::MaxLength ? Written::text() : Written::whole();
        // One column's cells lie a row apart: with three columns, column 1 is cells 1, 4, 7.
        for (size_t at = size_t(c); at < m_cells.size(); at += size_t(m_columns)) {
            const Value &v = m_cells[at];
            if (v.kind == Kind::Null)
                continue;
            if (v.kind == Kind::Thousandths)
                return RowChecks::ByEngine; // no proof covers three decimals
            if (kind == Kind::Null) {
                kind = v.kind;
                declared = v.kind == Kind::Text         ? Written::text()
                           : v.kind == Kind::Tenths     ? Written::tenths()
                           : v.kind == Kind::Hundredths ? Written::hundredths()
                                                        : Written::whole();
            } else if (v.kind != kind) {
                // A declaration has one kind and one bound, so a column mixing integers and tenths
                // cannot be declared.
                return RowChecks::ByEngine;
            }
            if (v.kind == Kind::Text)
                declared.cover(v.text);
            else if (v.kind != Kind::Integer)
                declared.cover(v.number);
        }
        written << declared;
    }
    // Qualified because the member of the same name hides the free function.
    return tessarin::checksFor(layout, written);
}

} // namespace tessarin
