#pragma once

#include "store/Status.h"

#include <QStringList>

namespace tessarin {

class Database;
struct TableLayout;

// Replaces whole tables inside the caller's transaction so that the new rows
// never land on the old rows' pages. A page that a transaction frees and then
// reuses must first be read and copied to the rollback journal; a page that
// was already free when the transaction began, or one added at the end of the
// file, needs neither. So each old table is renamed aside, the new one is
// created under its name, and the old ones are dropped together by finish():
// the new rows are written once, and the freed pages become the room the next
// replacement writes into. The file keeps that room (about one set of the
// replaced tables) between runs; compacting it gives the room back. A small
// old table (a few pages) is dropped at once instead: copying its pages to
// the journal as they are written again costs less than the rename, for
// which the engine reads the whole schema again.
//
// Without finish() the old tables stay renamed aside: the caller's rollback
// on failure puts everything back as it was.
class TableReplacement
{
  public:
    explicit TableReplacement(Database &db)
        : m_db(db)
    {
    }

    // Creates `layout`, moving a table of that name aside first.
    Status create(const TableLayout &layout);
    // Drops every table moved aside.
    Status finish();

  private:
    Status moveAside(const QString &table);

    Database &m_db;
    QStringList m_aside;
};

} // namespace tessarin
