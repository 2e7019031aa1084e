#include "store/KeyedRows.h"

#include "store/Database.h"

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

} // namespace

QString RowSource::statement(bool withRowId) const
{
    const QString order = this->order.isEmpty() ? QStringLiteral("rowid") : this->order + QStringLiteral(", rowid");
    return QStringLiteral("SELECT ") + (withRowId ? QStringLiteral("rowid, ") : QString()) + columns +
           QStringLiteral(" FROM ") + table + condition + QStringLiteral(" ORDER BY ") + order;
}

Status KeyedRows::open(Database &db, RowSource source, KeyedRows *out)
{
    Status status;
    // The row statement is prepared first: its columns are the listing's, and
    // a source the store refuses fails here, before any key is read.
    Statement byKey = db.prepare(QStringLiteral("SELECT ") + source.columns + QStringLiteral(" FROM ") + source.table +
                                     QStringLiteral(" WHERE rowid = ?"),
                                 &status);
    if (!status)
        return status;
    KeyedRows rows;
    rows.m_columns = columnNames(byKey, 0);
    RowSource keysOnly = source;
    keysOnly.columns = QStringLiteral("rowid");
    Statement keys = db.prepare(keysOnly.statement(false), &status);
    if (!status)
        return status;
    if (Status s = keys.bind(source.params); !s)
        return s;
    while (keys.next())
        rows.m_keys.push_back(keys.value(0).toLongLong());
    if (!keys.status())
        return keys.status();
    rows.m_source = std::move(source);
    *out = std::move(rows);
    return Status::success();
}

int KeyedRows::rowOf(qint64 key) const
{
    const auto it = std::find(m_keys.begin(), m_keys.end(), key);
    return it == m_keys.end() ? -1 : int(it - m_keys.begin());
}

Status KeyedRows::read(Database &db, int first, int count, std::vector<std::vector<QVariant>> *out) const
{
    out->clear();
    first = std::max(first, 0);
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
        std::vector<QVariant> values(static_cast<size_t>(columns));
        if (byKey.next()) {
            for (int column = 0; column < columns; ++column)
                values[size_t(column)] = byKey.value(column);
        } else if (!byKey.status()) {
            return byKey.status();
        }
        byKey.reset();
        out->push_back(std::move(values));
    }
    return Status::success();
}

Status streamRows(Database &db, const RowSource &source, QStringList *columns,
                  const std::function<bool(const std::vector<QVariant> &)> &row)
{
    Status status;
    Statement stmt = db.prepare(source.statement(false), &status);
    if (!status)
        return status;
    if (Status s = stmt.bind(source.params); !s)
        return s;
    const int count = stmt.columnCount();
    *columns = columnNames(stmt, 0);
    std::vector<QVariant> values(static_cast<size_t>(count));
    while (stmt.next()) {
        for (int i = 0; i < count; ++i)
            values[size_t(i)] = stmt.value(i);
        if (!row(values))
            return Status::success();
    }
    return stmt.status();
}

} // namespace tessarin
