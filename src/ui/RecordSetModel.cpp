#include "ui/RecordSetModel.h"

namespace tessarin {

RecordSetModel::RecordSetModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void RecordSetModel::setRecordSet(RecordSet rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void RecordSetModel::appendRecord(std::vector<QVariant> row)
{
    const int at = m_rows.rowCount();
    beginInsertRows({}, at, at);
    m_rows.appendRow(std::move(row));
    endInsertRows();
}

void RecordSetModel::replaceRecord(int row, std::vector<QVariant> values)
{
    if (row < 0 || row >= m_rows.rowCount() || int(values.size()) != m_rows.columnCount())
        return;
    for (int column = 0; column < m_rows.columnCount(); ++column)
        m_rows.setValue(row, column, std::move(values[size_t(column)]));
    Q_EMIT dataChanged(index(row, 0), index(row, m_rows.columnCount() - 1));
}

void RecordSetModel::removeRecord(int row)
{
    if (row < 0 || row >= m_rows.rowCount())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeRow(row);
    endRemoveRows();
}

int RecordSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.rowCount();
}

int RecordSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.columnCount();
}

QString RecordSetModel::displayText(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QVariant RecordSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.rowCount() || index.column() >= m_rows.columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return displayText(m_rows.value(index.row(), index.column()));
    if (role == Qt::EditRole)
        return m_rows.value(index.row(), index.column());
    return {};
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < m_rows.columnCount() ? m_rows.columns().at(section) : QVariant();
    return section + 1;
}

} // namespace tessarin
