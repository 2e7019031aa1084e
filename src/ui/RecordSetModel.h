#pragma once

#include "store/RecordSet.h"

#include <QAbstractTableModel>

namespace tessarin {

// A read-only grid model that owns its rows: the rows a window shows are its
// own copy, so no other window's query can change them underneath it.
class RecordSetModel : public QAbstractTableModel
{
    Q_OBJECT
  public:
    explicit RecordSetModel(QObject *parent = nullptr);

    void setRecordSet(RecordSet rows);
    const RecordSet &recordSet() const { return m_rows; }

    // Row edits of the window that owns the rows (the grid follows).
    void appendRecord(std::vector<QVariant> row);
    void replaceRecord(int row, std::vector<QVariant> values);
    void removeRecord(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // How a stored value reads in a grid: numbers in their shortest form
    // (85.5, 80), a missing value as an empty cell.
    static QString displayText(const QVariant &value);

  private:
    RecordSet m_rows;
};

} // namespace tessarin
