#pragma once

#include "store/RowStream.h"
#include "store/Status.h"
#include "store/TableLayout.h"

#include <atomic>
#include <functional>
#include <future>
#include <memory>

struct sqlite3;

namespace tessarin {

class Database;

// A large table's rows written on another core while this one does other
// work, then copied into the database at once. The rows go into a table of
// the same layout in a private database in memory; the copy moves the
// finished records from one table to the other without taking the values
// apart again, which costs this core a fraction of writing them (the values
// asked of the source, checked and packed into records).
//
// The source must stay unchanged and alive while this object lives; when no
// thread can be had, the rows are written before the constructor returns.
class AsideTable
{
  public:
    // Made with the database's indexes on it.
    using Prepare = std::function<Status(Database &memory)>;
    // When the rows are wanted: soon (the other core writes them at once), or
    // last (it gives way to the program's other threads meanwhile).
    enum class Wanted { Soon, Last };

    // `rows` fill `columns` (quoted, in their order) of a table of `layout`;
    // `prepare`, when given, adds to the empty table in memory what the
    // database's table has besides its layout (an index): the copy moves
    // whole records only between tables alike in every part.
    AsideTable(TableLayout layout, QStringList columns, const RowSource &rows, RowChecks checks,
               Wanted wanted = Wanted::Soon, Prepare prepare = {});
    // Stops writing rows no one will copy, and waits for the other core.
    ~AsideTable();
    AsideTable(const AsideTable &) = delete;
    AsideTable &operator=(const AsideTable &) = delete;

    const TableLayout &layout() const { return m_layout; }

    // Waits for the rows, then lets `db` read them. Outside any transaction:
    // the engine attaches databases only there.
    Status attach(Database &db);
    // Inside the caller's transaction: appends the rows to `db`'s table of
    // the layout's name, which the caller has just made from the same layout.
    Status copyInto(Database &db);
    // After the caller's transaction: lets go of the rows.
    Status detach(Database &db);
    // `write` (which begins, fills and commits a transaction of its own,
    // copying the rows with copyInto) between attach and detach; `failed`
    // begins the message of a failure of either, which `write`'s own keep.
    Status attachedWhile(Database &db, const QString &failed, const std::function<Status()> &write);

  private:
    void write(const QStringList &columns, const RowSource &rows, RowChecks checks, const Prepare &prepare);

    TableLayout m_layout;
    QString m_name; // of the memory database, unique in the process
    std::unique_ptr<Database> m_memory;
    std::atomic<::sqlite3 *> m_writing{nullptr}; // the memory connection while it writes
    std::atomic<bool> m_stop{false};
    Status m_written;
    std::future<void> m_done;
    Database *m_attachedTo = nullptr;
};

} // namespace tessarin
