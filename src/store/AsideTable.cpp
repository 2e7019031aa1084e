/*
 * Fills a table in a named in-memory database, normally on a std::async thread, and hands it to
 * another connection by ATTACH. The constructor starts write(); attach() waits for it, copyInto()
 * appends the rows by SQL, and detach() drops them. attachedWhile() runs that sequence around a
 * caller's transaction. m_written and m_memory have no lock, so they may be read only after the
 * future is finished.
 */
#include "store/AsideTable.h"

#include "platform/ThreadPriority.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"

#include <sqlite3.h>

#include <system_error>

namespace tessarin {

namespace {

const QString kSchema = QStringLiteral("tessarin_aside");

QString uniqueMemoryName()
{
    static std::atomic<quint64> made{0};
    return QStringLiteral("/tessarin-aside-%1").arg(++made);
}

} // namespace

AsideTable::AsideTable(TableLayout layout, QStringList columns, const RowSource &rows, RowChecks checks, Wanted wanted,
                       Prepare prepare)
    : m_layout(std::move(layout))
    , m_name(uniqueMemoryName())
{
    auto work = [this, columns = std::move(columns), &rows, checks, prepare = std::move(prepare)] {
        write(columns, rows, checks, prepare);
    };
    // The thread's lambda holds a copy of work, so work is still intact here if the launch throws.
    try {
        m_done = std::async(std::launch::async, [work, wanted] {
            if (wanted == Wanted::Last)
                platform::giveWayToOtherThreads();
            work();
        });
    } catch (const std::system_error &) {
        work();
    }
}

AsideTable::~AsideTable()
{
    // The flag goes first: write() publishes its handle before testing the flag, so either it sees
    // the stop or the handle is seen here.
    m_stop = true;
    if (sqlite3 *writing = m_writing.load())
        sqlite3_interrupt(writing);
    if (m_done.valid())
        m_done.wait();
    if (m_attachedTo)
        (void)detach(*m_attachedTo);
}

void AsideTable::write(const QStringList &columns, const RowSource &rows, RowChecks checks, const Prepare &prepare)
{
    std::unique_ptr<Database> memory = Database::openMemory(m_name, &m_written);
    if (!memory)
        return;
    if (m_written = memory->exec(m_layout.createSql()); !m_written)
        return;
    if (prepare) {
        if (m_written = prepare(*memory); !m_written)
            return;
    }
    m_writing = memory->handle();
    if (!m_stop && rows.rowCount() > 0)
        m_written = insertRows(*memory, quoteIdentifier(m_layout.name), columns, rows, checks);
    m_writing = nullptr;
    if (m_stop)
        m_written = Status::failure(QStringLiteral("写入已停止。"));
    // Kept even after a failed or stopped insert, so a handle the destructor has just loaded still
    // belongs to an open connection.
    m_memory = std::move(memory);
}

Status AsideTable::attach(Database &db)
{
    // get() leaves the future invalid, so a later attach() skips the wait.
    if (m_done.valid())
        m_done.get();
    if (!m_written)
        return m_written;
    if (Status s = db.exec(QStringLiteral("ATTACH DATABASE ? AS %1 KEY ''").arg(kSchema),
                           {Database::memoryDatabaseUri(m_name)});
        !s)
        return s;
    m_attachedTo = &db;
    // The attached database holds the rows from here on.
    m_memory.reset();
    return Status::success();
}

Status AsideTable::copyInto(Database &db)
{
    if (m_attachedTo != &db)
        return Status::failure(QStringLiteral("表 %1 的数据还没有准备好。").arg(m_layout.name));
    const QString table = quoteIdentifier(m_layout.name);
    return db.exec(QStringLiteral("INSERT INTO main.%1 SELECT * FROM %2.%1").arg(table, kSchema));
}

Status AsideTable::attachedWhile(Database &db, const QString &failed, const std::function<Status()> &write)
{
    if (Status s = attach(db); !s)
        return Status::failure(failed + s.message());
    const Status written = write();
    // Detaches even when write failed, but write's own failure is the one returned.
    if (Status s = detach(db); !s && written)
        return Status::failure(failed + s.message());
    return written;
}

Status AsideTable::detach(Database &db)
{
    if (m_attachedTo != &db)
        return Status::success();
    // Cleared before the statement runs, so a failed DETACH is not tried again by the destructor.
    m_attachedTo = nullptr;
    return db.exec(QStringLiteral("DETACH DATABASE %1").arg(kSchema));
}

} // namespace tessarin
