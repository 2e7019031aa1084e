#pragma once

#include "store/RecordSet.h"
#include "store/Status.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariantList>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace tessarin {

class Database;

// A prepared statement. Values are always bound, never spliced into the text.
class Statement
{
  public:
    Statement() = default;
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }

    // Binds values to the parameters 1..n in order (null QVariant: NULL).
    Status bind(const QVariantList &values);
    Status bind(int index, const QVariant &value);

    // Runs the statement to completion (for statements without rows), then resets it.
    Status execute(const QVariantList &values = {});

    // Steps once. Returns true while a row is available; on the end of rows or an
    // error returns false, and status() tells which.
    bool next();
    Status status() const { return m_status; }
    int columnCount() const;
    QString columnName(int column) const;
    QVariant value(int column) const;
    // A column as the engine holds it, without conversion, for reading many
    // rows: its storage class, then its number or its bytes (a text's UTF-8,
    // valid until the next step).
    enum class Storage { Null, Integer, Real, Text, Blob };
    Storage storage(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QByteArrayView bytes(int column) const;
    void reset();

  private:
    friend class Database;
    Statement(Database *db, sqlite3_stmt *stmt)
        : m_db(db)
        , m_stmt(stmt)
    {
    }

    Database *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    Status m_status;
};

// One open connection to an encrypted database file.
class Database
{
  public:
    // ReadOnly opens an existing file that this connection can never write:
    // not a byte of it changes, whatever statements are run. Such a connection
    // is for one thread at a time (the others may be handed between threads).
    enum class OpenMode { ExistingOnly, CreateNew, ReadOnly };

    // Opens `path` with `key`: the key is issued first, then the file is read to
    // prove the key; a plaintext file, a wrong key or another format is refused.
    static std::unique_ptr<Database> open(const QString &path, const QByteArray &key, Status *status,
                                          OpenMode mode = OpenMode::ExistingOnly);
    // The page size of the files this program makes (files made with SQLCipher's
    // default 4 KB pages open as well).
    static int newFilePageSize();
    // A private database in memory, not encrypted and never on disk, under a
    // name (starting with '/') by which a connection of this process may
    // attach it (memoryDatabaseUri) while this one stays open: for tables
    // written on another core (AsideTable.h).
    static std::unique_ptr<Database> openMemory(const QString &name, Status *status);
    static QString memoryDatabaseUri(const QString &name);
    // `path` as the engine must be given a file name: every connection takes
    // names beginning with "file:" as addresses of other kinds of database
    // (memory ones), so a file name that begins so is taken as a relative
    // path instead.
    static QString plainFileName(const QString &path);

    // How long a statement waits while another program holds the file (10 s
    // unless set); after that it fails with busyMessage() and changes nothing.
    void setBusyTimeout(int milliseconds);
    // The last failure was the wait for another program.
    bool isBusy() const;
    // "数据库正被另一个程序使用，请稍后再试。"
    static QString busyMessage();

    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QString &path() const { return m_path; }
    sqlite3 *handle() const { return m_db; }

    Status exec(const QString &sql, const QVariantList &params = {});
    // Several statements without parameters (schema scripts).
    Status execScript(const QString &sql);
    Status query(const QString &sql, const QVariantList &params, RecordSet *out);
    Statement prepare(const QString &sql, Status *status);

    // Exact, case-sensitive comparison with the names of ordinary tables:
    // SQLite's own lookup ignores case, so `bjxxb` would find `Bjxxb`.
    bool tableExists(const QString &name);
    QStringList tableNames();
    QStringList columnNames(const QString &table);
    Status dropTableIfExists(const QString &name);

    qint64 lastInsertRowId() const;
    int changes() const;

    // The message for the last error, with constraint refusals put in words.
    QString errorMessage() const;

  private:
    Database(sqlite3 *db, QString path);
    // `*unreadable`: the file opened but its first page could not be read with
    // this key and page size.
    static std::unique_ptr<Database> openWithPageSize(const QString &path, const QByteArray &key, OpenMode mode,
                                                      int pageSize, Status *status, bool *unreadable);

    sqlite3 *m_db = nullptr;
    QString m_path;
};

// A unit of work that is undone unless committed. Nests (savepoints).
class Transaction
{
  public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    Status status() const { return m_begin; }
    Status commit();
    void rollback();

  private:
    Database &m_db;
    QString m_name;
    Status m_begin;
    bool m_open = false;
    bool m_outermost = false;
};

// Turns the store's refusal of a named constraint into a sentence for the user:
// "len:<column>:<n>" -> the column holds at most n characters, and so on.
QString describeStoreError(const QString &engineMessage);

} // namespace tessarin
