#include "store/Database.h"

#include "store/RowStream.h"
#include "store/SqlIdentifier.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

namespace tessarin {

namespace {

// The engine turns numbers into text and back (round(), the checks on declared
// decimals, CAST) with `long double` where the processor has more precision
// than a double. Windows starts every thread but the main one (each QThread)
// with the x87 unit at double precision, so there those conversions gave other
// digits than on the main thread, and a value rounded to two decimals failed
// its column's check. Exact double-double arithmetic gives the same digits on
// every thread and every system.
void prepareEngine()
{
    static const bool prepared = [] {
        sqlite3_initialize();
        sqlite3_test_control(SQLITE_TESTCTRL_USELONGDOUBLE, 0);
        return true;
    }();
    (void)prepared;
}

QString engineError(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

Status failureFrom(const Database &db, const QString &what)
{
    Q_UNUSED(what);
    return Status::failure(db.errorMessage());
}

} // namespace

// ---------------------------------------------------------------- Statement

Statement::~Statement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement &&other) noexcept
    : m_db(other.m_db)
    , m_stmt(other.m_stmt)
    , m_status(other.m_status)
{
    other.m_stmt = nullptr;
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        m_status = other.m_status;
        other.m_stmt = nullptr;
    }
    return *this;
}

Status Statement::bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        return failureFrom(*m_db, QStringLiteral("bind"));
    return Status::success();
}

Status Statement::bind(const QVariantList &values)
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    for (int i = 0; i < values.size(); ++i) {
        if (Status s = bind(i + 1, values[i]); !s)
            return s;
    }
    return Status::success();
}

Status Statement::execute(const QVariantList &values)
{
    if (!values.isEmpty() || sqlite3_bind_parameter_count(m_stmt) == 0) {
        if (Status s = bind(values); !s)
            return s;
    }
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    Status result = rc == SQLITE_DONE ? Status::success() : failureFrom(*m_db, QStringLiteral("step"));
    sqlite3_reset(m_stmt);
    return result;
}

bool Statement::next()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    m_status = rc == SQLITE_DONE ? Status::success() : failureFrom(*m_db, QStringLiteral("step"));
    return false;
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    default:
        return {};
    }
}

Statement::Storage Statement::storage(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return Storage::Integer;
    case SQLITE_FLOAT:
        return Storage::Real;
    case SQLITE_TEXT:
        return Storage::Text;
    case SQLITE_BLOB:
        return Storage::Blob;
    default:
        return Storage::Null;
    }
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

QByteArrayView Statement::bytes(int column) const
{
    // The pointer first, then the size: asking for the size first could leave
    // the pointer of a converted copy.
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    return {data, sqlite3_column_bytes(m_stmt, column)};
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
}

// ---------------------------------------------------------------- Database

Database::Database(sqlite3 *db, QString path)
    : m_db(db)
    , m_path(std::move(path))
{
}

Database::~Database()
{
    sqlite3_close_v2(m_db);
}

namespace {

// Pages of 16 KB carry a quarter of the IVs and HMACs of the 4 KB pages
// SQLCipher uses by default, and take a quarter of the reads and writes:
// files are made with them. Files made with 4 KB pages keep opening.
constexpr int kPageSize = 16384;
// How long a statement waits for another program's lock on the file.
constexpr int kDefaultBusyTimeoutMs = 10000;
constexpr int kOlderPageSize = 4096;

// The page sizes to try for `path`, most likely first. The page size lies
// inside the encrypted part of the file; outside it, a file's length is a
// whole number of its pages.
QList<int> pageSizesToTry(const QString &path)
{
    const qint64 length = QFileInfo(path).size();
    if (length > 0 && length % kPageSize != 0)
        return {kOlderPageSize};
    return {kPageSize, kOlderPageSize};
}

} // namespace

std::unique_ptr<Database> Database::open(const QString &path, const QByteArray &key, Status *status, OpenMode mode)
{
    auto fail = [&](const QString &message) {
        if (status)
            *status = Status::failure(message);
        return std::unique_ptr<Database>();
    };

    const QFileInfo info(path);
    if (mode != OpenMode::CreateNew && !info.isFile())
        return fail(QStringLiteral("数据库文件“%1”不存在！").arg(QDir::toNativeSeparators(path)));
    if (mode == OpenMode::CreateNew && info.exists())
        return fail(QStringLiteral("文件“%1”已经存在，不能新建数据库！").arg(QDir::toNativeSeparators(path)));

    const QList<int> pageSizes = mode == OpenMode::CreateNew ? QList<int>{kPageSize} : pageSizesToTry(path);
    Status opened;
    for (const int pageSize : pageSizes) {
        bool unreadable = false;
        std::unique_ptr<Database> db = openWithPageSize(path, key, mode, pageSize, &opened, &unreadable);
        if (db) {
            if (status)
                *status = opened;
            return db;
        }
        if (!unreadable)
            break; // only a page size that does not fit is worth another try
    }
    return fail(opened.message());
}

std::unique_ptr<Database> Database::openWithPageSize(const QString &path, const QByteArray &key, OpenMode mode,
                                                     int pageSize, Status *status, bool *unreadable)
{
    auto fail = [&](const QString &message) {
        *status = Status::failure(message);
        return std::unique_ptr<Database>();
    };

    prepareEngine();
    sqlite3 *raw = nullptr;
    const int access = mode == OpenMode::ReadOnly    ? SQLITE_OPEN_READONLY
                       : mode == OpenMode::CreateNew ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                                     : SQLITE_OPEN_READWRITE;
    // A read-only connection serves one reader on one thread: it does without
    // the lock that every column read of a serialized connection takes.
    const int flags = access | (mode == OpenMode::ReadOnly ? SQLITE_OPEN_NOMUTEX : SQLITE_OPEN_FULLMUTEX);
    // The engine takes file names in UTF-8 on every system (on Windows it opens
    // them through the wide-character calls), never in the local code page.
    // Addresses are understood so that a table written in memory on another
    // core can be attached (openMemory); a file name never reads as one.
    const int rc = sqlite3_open_v2(plainFileName(path).toUtf8().constData(), &raw, flags | SQLITE_OPEN_URI, nullptr);
    std::unique_ptr<Database> db(new Database(raw, path));
    if (rc != SQLITE_OK)
        return fail(QStringLiteral("无法打开数据库文件“%1”：%2").arg(QDir::toNativeSeparators(path), engineError(raw)));

    // A wrong key makes SQLCipher log to stderr; the refusal is reported by us.
    sqlite3_exec(raw, "PRAGMA cipher_log_level = NONE", nullptr, nullptr, nullptr);
    // Another program (the batch tool beside the window) may be writing:
    // wait for it rather than fail at once.
    db->setBusyTimeout(kDefaultBusyTimeoutMs);

    if (sqlite3_key(raw, key.constData(), int(key.size())) != SQLITE_OK)
        return fail(QStringLiteral("无法设置数据库密钥：%1").arg(engineError(raw)));

    // Without SQLCipher in this process the key would be silently ignored.
    RecordSet version;
    if (!db->query(QStringLiteral("PRAGMA cipher_version"), {}, &version) || version.isEmpty() ||
        version.text(0, 0).isEmpty())
        return fail(QStringLiteral("数据库引擎不支持加密，拒绝打开“%1”！").arg(QDir::toNativeSeparators(path)));
    if (!db->execScript(QStringLiteral("PRAGMA cipher_page_size = %1").arg(pageSize)))
        return fail(QStringLiteral("无法设置数据库页大小：%1").arg(engineError(raw)));

    // Reading the schema proves the key (and that the file is a database at all).
    RecordSet probe;
    if (Status read = db->query(QStringLiteral("SELECT count(*) FROM sqlite_master"), {}, &probe); !read) {
        if (db->isBusy())
            return fail(read.message());
        *unreadable = true;
        return fail(
            QStringLiteral("“%1”不是本系统的数据库文件，或者数据库密码不正确！").arg(QDir::toNativeSeparators(path)));
    }

    // The program reads and writes its tables in single passes: a page cache of
    // 8 MB serves them, and a larger one costs more in allocating pages than it
    // saves (measured on the analysis run; the query window is unchanged).
    (void)db->execScript(QStringLiteral("PRAGMA temp_store = MEMORY; PRAGMA cache_size = -8192;"));
    // Result tables computed in memory are written through it (RowStream.h).
    if (registerRowStream(raw) != SQLITE_OK)
        return fail(QStringLiteral("无法初始化数据库连接：%1").arg(engineError(raw)));
    *status = Status::success();
    return db;
}

int Database::newFilePageSize()
{
    return kPageSize;
}

QString Database::memoryDatabaseUri(const QString &name)
{
    return QStringLiteral("file:") + name + QStringLiteral("?vfs=memdb");
}

QString Database::plainFileName(const QString &path)
{
    return path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ? QStringLiteral("./") + path : path;
}

std::unique_ptr<Database> Database::openMemory(const QString &name, Status *status)
{
    prepareEngine();
    sqlite3 *raw = nullptr;
    const int rc =
        sqlite3_open_v2(memoryDatabaseUri(name).toUtf8().constData(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX, nullptr);
    std::unique_ptr<Database> db(new Database(raw, name));
    if (rc != SQLITE_OK || registerRowStream(raw) != SQLITE_OK) {
        *status = Status::failure(QStringLiteral("无法建立内存数据库：%1").arg(engineError(raw)));
        return nullptr;
    }
    // The pages of the file it is copied into, no journal: it lives and dies
    // with its tables.
    *status = db->execScript(
        QStringLiteral("PRAGMA page_size = %1; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;").arg(kPageSize));
    return *status ? std::move(db) : nullptr;
}

void Database::setBusyTimeout(int milliseconds)
{
    sqlite3_busy_timeout(m_db, milliseconds);
}

bool Database::isBusy() const
{
    const int code = sqlite3_errcode(m_db) & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

QString Database::busyMessage()
{
    return QStringLiteral("数据库正被另一个程序使用，请稍后再试。");
}

Status Database::exec(const QString &sql, const QVariantList &params)
{
    Status status;
    Statement stmt = prepare(sql, &status);
    if (!status)
        return status;
    return stmt.execute(params);
}

Status Database::execScript(const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = isBusy() ? busyMessage() : describeStoreError(QString::fromUtf8(error));
        sqlite3_free(error);
        return Status::failure(message);
    }
    return Status::success();
}

Status Database::query(const QString &sql, const QVariantList &params, RecordSet *out)
{
    Status status;
    Statement stmt = prepare(sql, &status);
    if (!status)
        return status;
    if (Status s = stmt.bind(params); !s)
        return s;
    QStringList columns;
    const int count = stmt.columnCount();
    for (int i = 0; i < count; ++i)
        columns << stmt.columnName(i);
    RecordSet result(columns);
    while (stmt.next()) {
        std::vector<QVariant> row;
        row.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            row.push_back(stmt.value(i));
        result.appendRow(std::move(row));
    }
    if (!stmt.status())
        return stmt.status();
    *out = std::move(result);
    return Status::success();
}

Statement Database::prepare(const QString &sql, Status *status)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
        *status = Status::failure(errorMessage());
        sqlite3_finalize(stmt);
        return {};
    }
    *status = Status::success();
    return Statement(this, stmt);
}

QStringList Database::tableNames()
{
    RecordSet rows;
    QStringList names;
    if (query(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                             "ESCAPE '\\' ORDER BY rowid"),
              {}, &rows)) {
        for (int i = 0; i < rows.rowCount(); ++i)
            names << rows.text(i, 0);
    }
    return names;
}

bool Database::tableExists(const QString &name)
{
    return tableNames().contains(name, Qt::CaseSensitive);
}

QStringList Database::columnNames(const QString &table)
{
    RecordSet rows;
    QStringList names;
    if (!tableExists(table))
        return names;
    if (query(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table}, &rows)) {
        for (int i = 0; i < rows.rowCount(); ++i)
            names << rows.text(i, 0);
    }
    return names;
}

Status Database::dropTableIfExists(const QString &name)
{
    if (!tableExists(name))
        return Status::success();
    return exec(QStringLiteral("DROP TABLE ") + quoteIdentifier(name));
}

qint64 Database::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int Database::changes() const
{
    return sqlite3_changes(m_db);
}

QString Database::errorMessage() const
{
    // Waited for the other program and gave up: no engine text.
    if (isBusy())
        return busyMessage();
    return describeStoreError(engineError(m_db));
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Database &db)
    : m_db(db)
{
    static QAtomicInt counter;
    m_name = QStringLiteral("tx%1").arg(counter.fetchAndAddRelaxed(1));
    // The outermost unit takes the file's write lock at its start, where the
    // wait for another program applies; a unit that first read and only then
    // wrote would be refused at once when another writer is active.
    m_outermost = sqlite3_get_autocommit(m_db.handle()) != 0;
    m_begin = m_db.execScript(m_outermost ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT ") + m_name);
    m_open = m_begin.ok();
}

Transaction::~Transaction()
{
    if (m_open)
        rollback();
}

Status Transaction::commit()
{
    if (!m_open)
        return m_begin.ok() ? Status::failure(QStringLiteral("事务已经结束！")) : m_begin;
    Status s = m_db.execScript(m_outermost ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + m_name);
    if (s)
        m_open = false;
    return s;
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    (void)m_db.execScript(m_outermost
                              ? QStringLiteral("ROLLBACK")
                              : QStringLiteral("ROLLBACK TO ") + m_name + QStringLiteral("; RELEASE ") + m_name);
    m_open = false;
}

// ---------------------------------------------------------------- errors

QString describeStoreError(const QString &engineMessage)
{
    // Named constraints of the schema: len:<column>:<n>, int:<column>, num:<column>:<scale>.
    static const QRegularExpression named(QStringLiteral("CHECK constraint failed: (len|int|num):([^:]+)(?::(\\d+))?"));
    const QRegularExpressionMatch m = named.match(engineMessage);
    if (m.hasMatch()) {
        const QString kind = m.captured(1);
        const QString column = m.captured(2);
        if (kind == QLatin1String("len"))
            return QStringLiteral("“%1”的内容太长，最多只能有 %2 个字符！").arg(column, m.captured(3));
        if (kind == QLatin1String("int"))
            return QStringLiteral("“%1”只能是整数！").arg(column);
        return QStringLiteral("“%1”只能是最多 %2 位小数的数字！").arg(column, m.captured(3));
    }
    if (engineMessage.contains(QLatin1String("database or disk is full")))
        return QStringLiteral("磁盘空间不足，数据没有保存！");
    if (engineMessage.contains(QLatin1String("readonly")) || engineMessage.contains(QLatin1String("read-only")))
        return QStringLiteral("数据库文件不能写入（只读），数据没有保存！");
    return QStringLiteral("数据库操作失败：") + engineMessage;
}

} // namespace tessarin
