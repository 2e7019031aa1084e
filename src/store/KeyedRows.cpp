/*
 * Reads the rows of a ListingSource in its order, either at random or in one pass.
 * KeyedRows::open() reads the rowids once, sorting them in memory when there is an order key, and
 * read() then fetches a stretch of rows by rowid. ListingCursor leaves the ordering to the engine:
 * it runs the statement that ListingSource builds and steps forward through it, holding one row at
 * a time.
 */
#include "store/KeyedRows.h"

#include "store/Database.h"
#include "store/OrderKeys.h"

#include <algorithm>

namespace tessarin {

namespace {

QStringList columnNames(const Statement &stmt, int first)
{
    QStringList names;
    for (int i = first; i < stmt.columnCount(); ++i)
        names << stmt.columnName(i);
    return names;
}

// The largest rowid of `table`: as many rows as it can hold unless rows were
// deleted, found without reading the rows. 0 when it cannot be read.
qint64 rowIdCeiling(Database &db, const QString &table)
{
    RecordSet last;
    if (!db.query(QStringLiteral("SELECT max(rowid) FROM ") + table, {}, &last) || last.isEmpty())
        return 0;
    // The result only sizes a reservation. An empty table yields NULL, read as 0; the cap of
    // 67108864 keeps one huge rowid from reserving memory for rows that do not exist.
    return std::clamp<qint64>(last.value(0, 0).toLongLong(), 0, 1 << 26);
}

} // namespace

QString ListingSource::statement(bool withRowId) const
{
    QString order = QStringLiteral("rowid");
    // Descending by "k" with missingLast gives ORDER BY "k" IS NULL, "k" DESC, rowid. IS NULL is 0
    // for a present key and 1 for a missing one, so the missing ones sink to the end.
    if (!orderKey.isEmpty()) {
        order = orderKey + (descending ? QStringLiteral(" DESC, ") : QStringLiteral(", ")) + order;
        if (missingLast)
            order = orderKey + QStringLiteral(" IS NULL, ") + order;
    }
    return QStringLiteral("SELECT ") + (withRowId ? QStringLiteral("rowid, ") : QString()) + columns +
           QStringLiteral(" FROM ") + table + condition + QStringLiteral(" ORDER BY ") + order;
}

Status KeyedRows::open(Database &db, ListingSource source, KeyedRows *out)
{
    Status status;
    // The row statement is prepared first: its columns are the listing's, and
    // a source the store refuses fails here, before any key is read.
    Statement byKey = db.prepare(QStringLiteral("SELECT ") + source.columns + QStringLiteral(" FROM ") + source.table +
                                     QStringLiteral(" WHERE rowid = ?"),
                                 &status);
    if (!status)
        return status;
    // Everything is gathered in a local object and moved out at the end, so a failure leaves *out
    // as it was.
    KeyedRows rows;
    rows.m_columns = columnNames(byKey, 0);
    const bool ordered = !source.orderKey.isEmpty();
    // Ordered keys may come in any order (from an index on the key, they come
    // sorted); the stored order must be asked for: a narrower index would
    // otherwise be walked instead of the table.
    Statement keys = db.prepare(ordered ? QStringLiteral("SELECT rowid, ") + source.orderKey +
                                              QStringLiteral(" FROM ") + source.table + source.condition
                                        : QStringLiteral("SELECT rowid FROM ") + source.table + source.condition +
                                              QStringLiteral(" ORDER BY rowid"),
                                &status);
    if (!status)
        return status;
    if (Status s = keys.bind(source.params); !s)
        return s;
    OrderKeys orderKeys;
    if (ordered)
        orderKeys.reserve(size_t(rowIdCeiling(db, source.table)));
    while (keys.next()) {
        const qint64 rowId = keys.integer(0);
        if (ordered)
            orderKeys.add(keys, 1, rowId);
        else
            rows.m_keys.push_back(rowId);
    }
    // next() gives false both at the end of the rows and on a failure; only the status tells a
    // complete key list from a cut one.
    if (!keys.status())
        return keys.status();
    if (ordered)
        rows.m_keys = orderKeys.ordered(source.descending, source.missingLast);
    rows.m_source = std::move(source);
    *out = std::move(rows);
    return Status::success();
}

// A linear search: the keys stand in listing order, which need not be rowid order.
int KeyedRows::rowOf(qint64 key) const
{
    const auto it = std::find(m_keys.begin(), m_keys.end(), key);
    return it == m_keys.end() ? -1 : int(it - m_keys.begin());
}

Status KeyedRows::read(Database &db, int first, int count, std::vector<std::vector<QVariant>> *out) const
{
    out->clear();
    first = std::max(first, 0);
    // With 10 rows, first 8 and count 5, last is min(13, 10) = 10, so rows 8 and 9 are read.
    const int last = std::min(first + count, rowCount());
    if (first >= last)
        return Status::success();
    Status status;
    Statement byKey = db.prepare(QStringLiteral("SELECT ") + m_source.columns + QStringLiteral(" FROM ") +
                                     m_source.table + QStringLiteral(" WHERE rowid = ?"),
                                 &status);
    if (!status)
        return status;
    const int columns = columnCount();
    out->reserve(size_t(last - first));
    for (int row = first; row < last; ++row) {
        if (Status s = byKey.bind(1, m_keys[size_t(row)]); !s)
            return s;
        // The values start out null, so a row that is gone still takes its place in *out and the
        // later rows keep their positions.
        std::vector<QVariant> values(static_cast<size_t>(columns));
        if (byKey.next()) {
            for (int column = 0; column < columns; ++column)
                values[size_t(column)] = byKey.value(column);
        } else if (!byKey.status()) {
            return byKey.status();
        }
        // The engine refuses to bind a statement that has been stepped and not reset.
        byKey.reset();
        out->push_back(std::move(values));
    }
    return Status::success();
}

ListingCursor::ListingCursor(Database &db, const ListingSource &source)
    : m_stmt(db.prepare(source.statement(false), &m_status))
{
    if (m_status)
        m_status = m_stmt.bind(source.params);
    // A cursor that could not be prepared or bound counts as finished, so row() gives null without
    // stepping.
    m_done = !m_status;
}

const std::vector<QVariant> *ListingCursor::row(int row)
{
    if (row < m_at)
        return nullptr;
    // Going from row 2 to row 5 steps three times; the values of rows 3 and 4 are not fetched.
    while (m_at < row && !m_done) {
        if (!m_stmt.next()) {
            m_status = m_stmt.status();
            m_done = true;
            break;
        }
        ++m_at;
    }
    if (m_done)
        return nullptr;
    // Asking for the same row again reuses the fetched values. The buffer is shared by all rows,
    // so a returned pointer shows other values once a later row is fetched.
    if (m_values.empty() || m_valuesAt != m_at) {
        m_values.resize(size_t(m_stmt.columnCount()));
        for (int i = 0; i < m_stmt.columnCount(); ++i)
            m_values[size_t(i)] = m_stmt.value(i);
        m_valuesAt = m_at;
    }
    return &m_values;
}

} // namespace tessarin
