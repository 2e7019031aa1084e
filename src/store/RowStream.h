#pragma once

#include "store/Status.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_stmt;
struct sqlite3_value;

namespace tessarin {

class Database;

// One value handed to the database while rows stream from memory.
class Cell
{
  public:
    explicit Cell(sqlite3_context *context)
        : m_context(context)
    {
    }
    void setNull();
    void setInteger(qint64 value);
    void setReal(double value);
    // The bytes are UTF-8 and must stay unchanged until the insert has ended;
    // they are not copied.
    void setText(std::string_view utf8);
    // NULL for a missing value.
    void setIntegerOrNull(const std::optional<qint64> &value);
    void setTextOrNull(const std::optional<std::string> &utf8);

  private:
    sqlite3_context *m_context;
};

// Rows computed in memory, read by the database one value at a time.
class RowSource
{
  public:
    virtual ~RowSource() = default;
    virtual qint64 rowCount() const = 0;
    // The value of `column` (0-based, in the order of the insert's columns) of
    // `row` (0 … rowCount() − 1).
    virtual void value(qint64 row, int column, Cell &cell) const = 0;
};

// The most columns one insert can take from a source (a band table takes one
// column per band).
constexpr int kMaxStreamColumns = 256;

// Who checks the rows against the table's CHECK constraints.
enum class RowChecks {
    ByEngine, // every value, as for any insert
    // The caller has shown in memory that every value meets its column's
    // check (see columnCheck): the engine skips them. For large derived
    // tables, where checking each value costs as much as writing it.
    Proven,
};

// Appends every row of `source` to `table` with one INSERT … SELECT (the rows
// pass through a table-valued function of the connection, so each one costs
// what a copy between tables costs, not a statement of its own). `table` and
// `columns` are SQL names, already quoted. Run it inside the caller's
// transaction.
Status insertRows(Database &db, const QString &table, const QStringList &columns, const RowSource &source,
                  RowChecks checks = RowChecks::ByEngine);

// The other way: the rows of a query read without converting their values,
// for passes over many rows (Statement turns every value into a QVariant).
class RowReader
{
  public:
    RowReader(Database &db, const QString &sql, Status *status);
    ~RowReader();
    RowReader(const RowReader &) = delete;
    RowReader &operator=(const RowReader &) = delete;

    // True while a row is available; at the end or on an error false, and
    // status() tells which.
    bool next();
    Status status() const { return m_status; }

    bool isNull(int column) const;
    // UTF-8 bytes, valid until the next step.
    std::string_view utf8(int column) const;
    double real(int column) const;
    qint64 integer(int column) const;

  private:
    Database &m_db;
    sqlite3_stmt *m_stmt = nullptr;
    Status m_status;
};

// One row's values as forEachRow hands them over, valid during the call only.
class RowValues
{
  public:
    RowValues(int count, sqlite3_value **values)
        : m_count(count)
        , m_values(values)
    {
    }
    int count() const { return m_count; }
    bool isNull(int column) const;
    // UTF-8 bytes, valid during the call.
    std::string_view utf8(int column) const;
    double real(int column) const;
    qint64 integer(int column) const;

  private:
    int m_count;
    sqlite3_value **m_values;
};

// Hands every row of "SELECT <columns> <rest>" to `take` as the engine reads
// it, before any sorting: `rest` orders by nothing but the order a table or
// index is read in (ORDER BY rowid costs nothing and keeps it). A failure
// `take` returns ends the read and is returned. For passes over a whole
// table: the connection is serialized, so each value read from a statement
// takes its lock, which a row's values handed over together do not (a tenth
// of a million-row read).
Status forEachRow(Database &db, const QString &columns, const QString &rest,
                  const std::function<Status(const RowValues &)> &take);

// Makes the row stream known to a connection; done once when it opens.
int registerRowStream(sqlite3 *db);

} // namespace tessarin
