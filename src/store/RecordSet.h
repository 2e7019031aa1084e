#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace tessarin {

// Rows read from the store, owned by whoever holds the set: column names in
// statement order, an exact row count and typed values (qlonglong, double,
// QString, QByteArray; a missing value is a null QVariant).
class RecordSet
{
public:
    RecordSet() = default;
    explicit RecordSet(QStringList columns)
        : m_columns(std::move(columns))
    {
    }

    const QStringList &columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }

    // Exact, case-sensitive lookup; -1 when there is no such column.
    int columnIndex(const QString &name) const { return int(m_columns.indexOf(name)); }

    const QVariant &value(int row, int column) const { return m_rows[size_t(row)][size_t(column)]; }
    QVariant value(int row, const QString &column) const;
    QString text(int row, int column) const { return value(row, column).toString(); }
    QString text(int row, const QString &column) const { return value(row, column).toString(); }

    const std::vector<QVariant> &row(int row) const { return m_rows[size_t(row)]; }
    void appendRow(std::vector<QVariant> row) { m_rows.push_back(std::move(row)); }
    void setValue(int row, int column, QVariant value) { m_rows[size_t(row)][size_t(column)] = std::move(value); }
    void removeRow(int row) { m_rows.erase(m_rows.begin() + row); }
    void reserve(int rows) { m_rows.reserve(size_t(rows)); }

private:
    QStringList m_columns;
    std::vector<std::vector<QVariant>> m_rows;
};

} // namespace tessarin
