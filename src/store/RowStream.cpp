/*
 * Moves many rows between program memory and SQLite without a statement for each row. insertRows()
 * binds a RowSource as a pointer to a single INSERT … SELECT; SQLite then drives the stream
 * callbacks, which take the source in streamFilter() and pull each value through a Cell.
 * forEachRow() goes the other way: the SQL function behind eachRow() hands each row to a callback
 * while one query runs, and RowReader offers plain stepping instead. registerRowStream() has to
 * run on a connection before insertRows() or forEachRow() can prepare their SQL.
 */
#include "store/RowStream.h"

#include "store/Database.h"

#include <sqlite3.h>

#include <memory>
#include <optional>

namespace tessarin {

namespace {

// The table-valued function tessarin_rows(source): columns c0, c1, … and the
// hidden argument. The source travels as a typed pointer, so SQL text can never make
// one up.
const char *const kModuleName = "tessarin_rows";
// SQLite hands the pointer out only when the type string asked for equals the one it was bound
// with, so insertRows() and streamFilter() must share this constant.
const char *const kPointerType = "tessarin.RowSource";

// SQLite knows only `base`, which must stay the first member: the callbacks cast its address back
// to StreamCursor. `count` is read once per scan, so a source must keep its row count while the
// insert runs.
struct StreamCursor
{
    sqlite3_vtab_cursor base{};
    const RowSource *source = nullptr;
    qint64 row = 0;
    qint64 count = 0;
};

// Yields "CREATE TABLE x(c0,c1,…,c255,source HIDDEN)". The hidden column therefore has index
// kMaxStreamColumns, 256, which streamBestIndex() relies on.
QByteArray schemaSql()
{
    QByteArray sql = "CREATE TABLE x(";
    for (int i = 0; i < kMaxStreamColumns; ++i)
        sql += "c" + QByteArray::number(i) + ",";
    return sql + "source HIDDEN)";
}

int streamConnect(sqlite3 *db, void *, int, const char *const *, sqlite3_vtab **vtab, char **)
{
    static const QByteArray schema = schemaSql();
    if (const int rc = sqlite3_declare_vtab(db, schema.constData()); rc != SQLITE_OK)
        return rc;
    // Taken from SQLite's allocator because streamDisconnect() gives it back with sqlite3_free().
    auto *table = static_cast<sqlite3_vtab *>(sqlite3_malloc(sizeof(sqlite3_vtab)));
    if (!table)
        return SQLITE_NOMEM;
    *table = {};
    *vtab = table;
    return SQLITE_OK;
}

int streamDisconnect(sqlite3_vtab *vtab)
{
    sqlite3_free(vtab);
    return SQLITE_OK;
}

// Only a plan that passes the source can run; any other is made too costly to choose.
int streamBestIndex(sqlite3_vtab *, sqlite3_index_info *info)
{
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto &c = info->aConstraint[i];
        // The argument in tessarin_rows(?) reaches the planner as an equality on the hidden
        // column.
        if (c.iColumn == kMaxStreamColumns && c.op == SQLITE_INDEX_CONSTRAINT_EQ) {
            if (!c.usable)
                return SQLITE_CONSTRAINT;
            // argvIndex 1 makes the argument argv[0] of streamFilter().
            info->aConstraintUsage[i].argvIndex = 1;
            // The engine must not test the equality again: streamColumn() returns NULL for the
            // hidden column, so the test would drop every row.
            info->aConstraintUsage[i].omit = 1;
            info->idxNum = 1;
            info->estimatedCost = 1;
            return SQLITE_OK;
        }
    }
    // No argument was given; if this plan runs all the same, streamFilter() sees idxNum 0 and
    // yields no rows.
    info->idxNum = 0;
    info->estimatedCost = 1e300;
    return SQLITE_OK;
}

int streamOpen(sqlite3_vtab *, sqlite3_vtab_cursor **cursor)
{
    auto *c = new (std::nothrow) StreamCursor;
    if (!c)
        return SQLITE_NOMEM;
    *cursor = &c->base;
    return SQLITE_OK;
}

int streamClose(sqlite3_vtab_cursor *cursor)
{
    delete reinterpret_cast<StreamCursor *>(cursor);
    return SQLITE_OK;
}

// Starts a scan, possibly again on the same cursor, so it sets each field anew. A missing source,
// or a pointer bound under another type, becomes null and gives an empty scan, so streamColumn()
// is not reached without a source.
int streamFilter(sqlite3_vtab_cursor *cursor, int idxNum, const char *, int argc, sqlite3_value **argv)
{
    auto *c = reinterpret_cast<StreamCursor *>(cursor);
    c->source = idxNum == 1 && argc == 1 ? static_cast<const RowSource *>(sqlite3_value_pointer(argv[0], kPointerType))
                                         : nullptr;
    c->row = 0;
    c->count = c->source ? c->source->rowCount() : 0;
    return SQLITE_OK;
}

int streamNext(sqlite3_vtab_cursor *cursor)
{
    ++reinterpret_cast<StreamCursor *>(cursor)->row;
    return SQLITE_OK;
}

int streamEof(sqlite3_vtab_cursor *cursor)
{
    const auto *c = reinterpret_cast<StreamCursor *>(cursor);
    // With 3 rows, `row` takes 0, 1 and 2, and the scan ends at 3.
    return c->row >= c->count;
}

int streamColumn(sqlite3_vtab_cursor *cursor, sqlite3_context *context, int column)
{
    const auto *c = reinterpret_cast<StreamCursor *>(cursor);
    if (column < kMaxStreamColumns) {
        // insertRows() selects just as many columns as it was given, so the source is not asked
        // for the rest of the 256.
        Cell cell(context);
        c->source->value(c->row, column, cell);
    } else {
        sqlite3_result_null(context);
    }
    return SQLITE_OK;
}

int streamRowid(sqlite3_vtab_cursor *cursor, sqlite3_int64 *rowid)
{
    *rowid = reinterpret_cast<StreamCursor *>(cursor)->row + 1;
    return SQLITE_OK;
}

// The entries are positional and must keep the order of sqlite3_module. A null xCreate makes the
// table usable by name without CREATE VIRTUAL TABLE; a null xUpdate makes it read-only.
const sqlite3_module kModule = {
    0,                // iVersion
    nullptr,          // xCreate: eponymous only
    streamConnect,    // xConnect
    streamBestIndex,  // xBestIndex
    streamDisconnect, // xDisconnect
    nullptr,          // xDestroy
    streamOpen,       // xOpen
    streamClose,      // xClose
    streamFilter,     // xFilter
    streamNext,       // xNext
    streamEof,        // xEof
    streamColumn,     // xColumn
    streamRowid,      // xRowid
    nullptr,          // xUpdate
    nullptr,          // xBegin
    nullptr,          // xSync
    nullptr,          // xCommit
    nullptr,          // xRollback
    nullptr,          // xFindFunction
    nullptr,          // xRename
    nullptr,          // xSavepoint
    nullptr,          // xRelease
    nullptr,          // xRollbackTo
    nullptr,          // xShadowName
    nullptr,          // xIntegrity
};

struct StatementDeleter
{
    void operator()(sqlite3_stmt *stmt) const { sqlite3_finalize(stmt); }
};

// While alive, statements prepared on the connection leave out CHECK
// constraints (the engine decides this when it compiles a statement).
class ChecksLeftOut
{
  public:
    explicit ChecksLeftOut(sqlite3 *db)
        : m_db(db)
    {
        sqlite3_exec(m_db, "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr);
    }
    ~ChecksLeftOut() { sqlite3_exec(m_db, "PRAGMA ignore_check_constraints = OFF", nullptr, nullptr, nullptr); }
    // A copy would switch the checks back on as soon as the first of the two was destroyed.
    ChecksLeftOut(const ChecksLeftOut &) = delete;
    ChecksLeftOut &operator=(const ChecksLeftOut &) = delete;

  private:
    sqlite3 *m_db;
};

} // namespace

void Cell::setNull()
{
    sqlite3_result_null(m_context);
}

void Cell::setInteger(qint64 value)
{
    sqlite3_result_int64(m_context, value);
}

void Cell::setReal(double value)
{
    sqlite3_result_double(m_context, value);
}

void Cell::setText(std::string_view utf8)
{
    // The length is passed, so the view needs no terminating zero. SQLITE_STATIC is the promise
    // that the bytes outlive their use.
    sqlite3_result_text(m_context, utf8.data(), int(utf8.size()), SQLITE_STATIC);
}

void Cell::setIntegerOrNull(const std::optional<qint64> &value)
{
    if (value)
        setInteger(*value);
    else
        setNull();
}

// The view points into the caller's string, so the source must pass an optional it keeps, not a
// temporary.
void Cell::setTextOrNull(const std::optional<std::string> &utf8)
{
    if (utf8)
        setText(*utf8);
    else
        setNull();
}

RowReader::RowReader(Database &db, const QString &sql, Status *status)
    : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK) {
        *status = Status::failure(db.errorMessage());
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        return;
    }
    *status = Status::success();
}

RowReader::~RowReader()
{
    sqlite3_finalize(m_stmt);
}

bool RowReader::next()
{
    // After a failed constructor there is no statement, so the first call already ends in a
    // failure status.
    const int rc = m_stmt ? sqlite3_step(m_stmt) : SQLITE_MISUSE;
    if (rc == SQLITE_ROW)
        return true;
    m_status = rc == SQLITE_DONE ? Status::success() : Status::failure(m_db.errorMessage());
    return false;
}

// Ask this before reading the value: once utf8(), real() or integer() has converted it, SQLite
// leaves the reported type undefined.
bool RowReader::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

std::string_view RowReader::utf8(int column) const
{
    // The text call comes first because it may convert the value, and only then does the byte
    // count fit. NULL gives an empty view, as empty text does; isNull() tells them apart.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return text ? std::string_view(text, size_t(sqlite3_column_bytes(m_stmt, column))) : std::string_view();
}

// SQLite converts values of other types; NULL reads as 0 here and in integer().
double RowReader::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

qint64 RowReader::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

// The RowValues getters do not check `column`, which must lie in 0 … count() − 1.
bool RowValues::isNull(int column) const
{
    return sqlite3_value_type(m_values[column]) == SQLITE_NULL;
}

std::string_view RowValues::utf8(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(m_values[column]));
    return text ? std::string_view(text, size_t(sqlite3_value_bytes(m_values[column]))) : std::string_view();
}

double RowValues::real(int column) const
{
    return sqlite3_value_double(m_values[column]);
}

qint64 RowValues::integer(int column) const
{
    return sqlite3_value_int64(m_values[column]);
}

namespace {

// The function tessarin_each(taker, values…) hands a row's values to the
// taker bound as its first argument; like the row stream's source, it
// travels as a typed pointer.
const char *const kEachName = "tessarin_each";
const char *const kTakerType = "tessarin.RowTaker";

// Lives on the stack of forEachRow() while the query runs. `status` carries the callback's own
// failure around SQLite, which would pass on just an error text.
struct RowTaker
{
    const std::function<Status(const RowValues &)> &take;
    Status status = Status::success();
};

void eachRow(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    auto *taker = argc > 0 ? static_cast<RowTaker *>(sqlite3_value_pointer(argv[0], kTakerType)) : nullptr;
    if (!taker) {
        sqlite3_result_error(context, "tessarin_each: no taker", -1);
        return;
    }
    // argv[0] is the taker, so column 0 of the row is argv[1]; 3 arguments make a row of 2 values.
    taker->status = taker->take(RowValues(argc - 1, argv + 1));
    if (!taker->status)
        sqlite3_result_error(context, "tessarin_each: stopped", -1);
    else
        sqlite3_result_null(context);
}

} // namespace

Status forEachRow(Database &db, const QString &columns, const QString &rest,
                  const std::function<Status(const RowValues &)> &take)
{
    // Columns "a, b" and rest "FROM t" give SELECT tessarin_each(?, a, b) FROM t. `rest` is
    // appended after arg(), so a percent sign in it is left alone.
    const QByteArray sql =
        (QStringLiteral("SELECT %1(?, %2) ").arg(QString::fromLatin1(kEachName), columns) + rest).toUtf8();
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return Status::failure(db.errorMessage());
    }
    std::unique_ptr<sqlite3_stmt, StatementDeleter> stmt(raw);
    RowTaker taker{take};
    sqlite3_bind_pointer(raw, 1, &taker, kTakerType, nullptr);
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(raw);
    // Checked before `rc`: when the callback failed, the engine's message is just the generic
    // "stopped" text.
    if (!taker.status)
        return taker.status;
    if (rc != SQLITE_DONE)
        return Status::failure(db.errorMessage());
    return Status::success();
}

int registerRowStream(sqlite3 *db)
{
    if (const int rc = sqlite3_create_module(db, kModuleName, &kModule, nullptr); rc != SQLITE_OK)
        return rc;
    // Not for the schema or triggers: it hands values to the program.
    return sqlite3_create_function(db, kEachName, -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, eachRow, nullptr,
                                   nullptr);
}

Status insertRows(Database &db, const QString &table, const QStringList &columns, const RowSource &source,
                  RowChecks checks)
{
    // 256 columns use c0 … c255; a 257th would need c256, which the table does not have.
    if (columns.isEmpty() || columns.size() > kMaxStreamColumns)
        return Status::failure(QStringLiteral("一次写入的列数超出范围：%1").arg(columns.size()));
    QStringList values;
    for (qsizetype i = 0; i < columns.size(); ++i)
        values << QStringLiteral("c%1").arg(i);
    // Two columns give INSERT INTO t(a,b) SELECT c0,c1 FROM tessarin_rows(?). The single arg()
    // call replaces all markers at once, so "%1" inside a quoted name stays as it is.
    const QByteArray sql =
        QStringLiteral("INSERT INTO %1(%2) SELECT %3 FROM %4(?)")
            .arg(table, columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')), QString::fromLatin1(kModuleName))
            .toUtf8();
    // Must come before the prepare, where the engine decides on the checks. Being declared before
    // `stmt`, it is also destroyed after it, so the statement is finalized before the checks are
    // switched on again.
    std::optional<ChecksLeftOut> checksLeftOut;
    if (checks == RowChecks::Proven)
        checksLeftOut.emplace(db.handle());
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return Status::failure(db.errorMessage());
    }
    std::unique_ptr<sqlite3_stmt, StatementDeleter> stmt(raw);
    // The cast only satisfies the void * parameter; streamFilter() turns the pointer back into a
    // const RowSource *. It must be bound as a RowSource *, not as a derived type, for that cast
    // to be valid.
    sqlite3_bind_pointer(raw, 1, const_cast<RowSource *>(&source), kPointerType, nullptr);
    // A single step runs the whole insert; it returns no rows, so anything but SQLITE_DONE is a
    // failure.
    if (sqlite3_step(raw) != SQLITE_DONE)
        return Status::failure(db.errorMessage());
    return Status::success();
}

} // namespace tessarin
