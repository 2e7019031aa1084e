#pragma once

#include "store/KeyedRows.h"
#include "store/RecordSet.h"

#include <QAbstractTableModel>

#include <functional>
#include <list>
#include <memory>
#include <unordered_map>

namespace tessarin {

class Database;

// The grid model of every window. It shows either rows it owns (setRecordSet:
// a few rows read once, such as a band table or the user list) or a listing
// of the store (setKeyedRows: any number of rows, counted and ordered by the
// store, of which only the stretches on screen are read, a chunk at a time,
// and only a few chunks are kept).
class RecordSetModel : public QAbstractTableModel
{
    Q_OBJECT
  public:
    // Rows read from the store at a time.
    static constexpr int ChunkRows = 256;

    explicit RecordSetModel(QObject *parent = nullptr);
    ~RecordSetModel() override;

    void setRecordSet(RecordSet rows);
    // Shows the rows of `rows`, read from `db` as the view needs them. `db`
    // must stay open while the model shows them: a window shows nothing of a
    // replaced data file (setRecordSet({})) before it goes on.
    void setKeyedRows(Database &db, KeyedRows rows);
    bool isKeyed() const { return m_db != nullptr; }
    // The listing on show, when it is the store's.
    const KeyedRows *keyedRows() const { return m_db ? &m_keyed : nullptr; }

    // Every row shown, as one set: rows the model owns as they are; a store
    // listing is read whole for it (and kept until the rows change), so this
    // is for small listings and checks, not for a whole examination.
    const RecordSet &recordSet() const;
    // The first rows (at most ChunkRows): what the column widths are fitted to.
    RecordSet firstRows() const;
    const QStringList &columns() const;
    // The value in `row`, `column` (a null QVariant past the end).
    QVariant value(int row, int column) const;
    // The rowid of the stored row in `row` of a store listing, -1 otherwise.
    qint64 rowId(int row) const;

    // Every row's values for one pass in row order (an export): a store
    // listing as it was listed is read again by its own statement, row after
    // row, and nothing is kept; rows the model owns, or a listing edited
    // since, come from the model. A failure of the statement is in *status.
    std::function<QVariant(int row, int column)> valuesInRowOrder(std::shared_ptr<Status> status) const;

    // Row edits of the window that owns the rows (the grid follows).
    void appendRecord(std::vector<QVariant> row);
    // A store listing knows the new row by its rowid.
    void appendKeyedRecord(qint64 rowId, std::vector<QVariant> row);
    void replaceRecord(int row, std::vector<QVariant> values);
    void removeRecord(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  Q_SIGNALS:
    // The tables under a store listing were rebuilt (an analysis run replaced
    // a result table) and the listing was read again from its statement:
    // `rows` rows now, -1 when its table is gone and the grid shows nothing.
    void listingRefreshed(int rows);

  public:
    // How a stored value reads in a grid: numbers in their shortest form
    // (85.5, 80), a missing value as an empty cell.
    static QString displayText(const QVariant &value);

  private:
    using Rows = std::vector<std::vector<QVariant>>;
    // The chunk holding `row`, read when it is not kept; null when it cannot be read.
    const Rows *chunkOf(int row) const;
    void forgetChunks() const;
    // Whether the store's tables were rebuilt since the keys were read: then
    // the listing is read again once control is back in the event loop.
    bool tablesRebuilt() const;
    void relist();

    RecordSet m_rows;
    Database *m_db = nullptr;
    KeyedRows m_keyed;
    bool m_edited = false; // the store listing no longer is its statement's
    int m_schemaVersion = 0;
    mutable bool m_relistPending = false;
    // Chunks by number, the most recently used first.
    mutable std::unordered_map<int, Rows> m_chunks;
    mutable std::list<int> m_recent;
    mutable std::unique_ptr<RecordSet> m_whole;
};

} // namespace tessarin
