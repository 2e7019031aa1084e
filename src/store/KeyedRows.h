#pragma once

#include "store/Database.h"
#include "store/Status.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <vector>

namespace tessarin {

// A listing statement in its parts, so that its rows can be counted, put in
// order and read a few at a time: SELECT <columns> FROM <table> <condition>
// ORDER BY <orderKey> [DESC], rowid. Ties always keep the stored order, so the
// same source lists the same rows in the same order every time.
struct ListingSource
{
    QString table;           // quoted, as it goes into FROM
    QString columns;         // the select list ("*" for every stored column)
    QString condition;       // " WHERE ..." with ? for each of `params`, or empty
    QVariantList params;     // bound, never spliced
    QString orderKey;        // a quoted column or an expression; empty: the stored order
    bool descending = false; // of the key only: ties still keep the stored order
    // Missing keys after every other (ORDER BY key IS NULL, key): an empty
    // rank never stands above a real first. Otherwise they come first.
    bool missingLast = false;

    // The whole statement; with `withRowId` rowid comes first.
    QString statement(bool withRowId) const;
};

// The rows of a source known by their rowids, in the source's order: one
// statement reads the rowids with the order key of every row (and so the exact
// count), and any stretch of rows is then read by rowid. The keys are put in
// order here, by the engine's own rules (see OrderKeys): the engine's sorter
// took twenty times as long over a million rows. Rows added or removed after
// the read are added to and removed from the keys by whoever changes them.
class KeyedRows
{
  public:
    KeyedRows() = default;

    // Reads the keys of `source` in order. A statement the store refuses (a
    // missing table or column) is a failure.
    static Status open(Database &db, ListingSource source, KeyedRows *out);

    const ListingSource &source() const { return m_source; }
    const QStringList &columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return int(m_keys.size()); }
    bool isEmpty() const { return m_keys.empty(); }

    qint64 key(int row) const { return m_keys[size_t(row)]; }
    const std::vector<qint64> &keys() const { return m_keys; }
    // The row listing the stored row `key`, or -1.
    int rowOf(qint64 key) const;
    void appendKey(qint64 key) { m_keys.push_back(key); }
    void removeRow(int row) { m_keys.erase(m_keys.begin() + row); }

    // Rows first .. first + count - 1 (clipped to the listing), each with the
    // source's columns. A row whose stored row is gone reads as missing values.
    Status read(Database &db, int first, int count, std::vector<std::vector<QVariant>> *out) const;

  private:
    ListingSource m_source;
    QStringList m_columns;
    std::vector<qint64> m_keys;
};

// The rows of a source read once, in order, by its one statement: for handing
// every row on (an export) without keeping them.
class ListingCursor
{
  public:
    ListingCursor(Database &db, const ListingSource &source);

    // Row `row` (its values without rowid), stepping forward to it; null past
    // the last row, on a failure, or for a row before the current one.
    const std::vector<QVariant> *row(int row);
    // A failure of the statement; success at the end of the rows.
    const Status &status() const { return m_status; }

  private:
    Status m_status; // before m_stmt: preparing the statement writes it
    Statement m_stmt;
    std::vector<QVariant> m_values;
    int m_at = -1;       // the row the statement stands on
    int m_valuesAt = -1; // the row m_values holds
    bool m_done = false;
};

} // namespace tessarin
