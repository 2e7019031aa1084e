/*
 * Copies, rebuilds and restores the whole database file while the live one stays in place until
 * its replacement is complete. Each operation builds a new file under a temporary name in its
 * target's folder, opens it with the key, flushes it and renames it over the target. Backup and
 * compaction share writeCopy() and keep the session connected; re-initialising and restoring close
 * the connection just before the swap and open it again afterwards. A failed step returns its
 * message, while a hook that answers false ends the operation at once and leaves the files as they
 * lie.
 */
#include "store/Maintenance.h"

#include "store/BaseSchema.h"
#include "store/Database.h"
#include "store/FileReplace.h"
#include "store/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tessarin {

namespace {

// Appended to the failures of a restore up to and including the swap, while it still holds true; a
// failure to reopen afterwards must not carry it.
const QString NotRestored = QStringLiteral("\r\n\r\n数据库没有还原，原来的数据没有改动。");

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Runs the hook after a step; false means the program "died" right there.
class Steps
{
  public:
    explicit Steps(const MaintenanceStepHook &hook)
        : m_hook(hook)
    {
    }
    // An empty hook passes every step, so ordinary calls run straight through.
    bool passed(const char *step) const { return !m_hook || m_hook(QString::fromLatin1(step)); }
    static Status interrupted() { return Status::failure(QStringLiteral("操作被中断！")); }

  private:
    // Held by reference: the hook must outlive this object, as a parameter of the calling function
    // does.
    const MaintenanceStepHook &m_hook;
};

} // namespace

// Stops at the first table that does not fit. The column names are compared as a whole, so an
// extra column refuses the file just as a missing one does; tables beyond the base layouts are not
// looked at.
Status checkSystemTables(Database &db, const QString &path)
{
    for (const TableLayout &layout : baseTableLayouts()) {
        if (!db.tableExists(layout.name))
            return Status::failure(
                QStringLiteral("“%1”不是本系统的数据库文件（没有表“%2”）！").arg(native(path), layout.name));
        if (db.columnNames(layout.name) != layout.columnNames())
            return Status::failure(
                QStringLiteral("“%1”不是本系统的数据库文件（表“%2”的列不对）！").arg(native(path), layout.name));
    }
    return Status::success();
}

namespace {

// sqlcipher_export writes every table and index of `db` afresh into `file`
// (which must not exist) under `key`: a consistent, compact copy made through
// the open connection, without closing it.
Status exportTo(Database &db, const QString &file, const QByteArray &key)
{
    const QString schema = QStringLiteral("tessarin_copy");
    // The connection was opened without the right to create files, and an
    // attached file inherits that; an empty file is an empty database.
    QFile empty(file);
    // NewOnly makes the open fail when the name is already taken, so an existing file is never
    // exported into.
    if (!empty.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return Status::failure(QStringLiteral("不能建立文件“%1”：%2").arg(native(file), empty.errorString()));
    empty.close();
    if (Status s =
            db.exec(QStringLiteral("ATTACH DATABASE ? AS tessarin_copy KEY ?"), {Database::plainFileName(file), key});
        !s)
        return Status::failure(QStringLiteral("不能建立文件“%1”：%2").arg(native(file), s.message()));
    // The copy takes the page size of new files, whatever the original's.
    Status exported =
        db.execScript(QStringLiteral("PRAGMA tessarin_copy.cipher_page_size = %1").arg(Database::newFilePageSize()));
    // The page size must be set before this, because the first pages written fix it for the file.
    if (exported)
        exported = db.exec(QStringLiteral("SELECT sqlcipher_export(?)"), {schema});
    // Done even after a failed export: otherwise the connection, often the session's own, would
    // keep holding the temporary file, and the schema name would be taken at the next export.
    Status detached = db.exec(QStringLiteral("DETACH DATABASE tessarin_copy"));
    if (!exported)
        return Status::failure(QStringLiteral("不能写入文件“%1”：%2").arg(native(file), exported.message()));
    if (!detached)
        return detached;
    // Flushed only after the detach, when the engine has written everything and let go of the
    // file.
    return syncFile(file);
}

// Canonical paths resolve links and "..", so two spellings of one file match. They are empty for a
// missing file, and without the exists() tests two missing files would count as the same.
bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    return first.exists() && second.exists() && first.canonicalFilePath() == second.canonicalFilePath();
}

Status writeCopy(Session &session, const QString &chosen, const MaintenanceStepHook &hook,
                 const CopyFinish &finish = {})
{
    const Steps steps(hook);
    const QString target = QFileInfo(chosen).absoluteFilePath();
    if (Status s = checkCopyTarget(session, target); !s)
        return s;
    if (Status s = session.openConnection(); !s)
        return s;

    // Beside the target rather than beside the live database, since the final rename works only
    // within one folder: "backup/a.dat" is first written as "backup/a.dat.<random>.part".
    const QString temporary = temporarySibling(target);
    if (Status s = exportTo(session.db(), temporary, session.settings().databaseKey); !s) {
        removeTemporary(temporary);
        return s;
    }
    if (!steps.passed("exported"))
        return Steps::interrupted();
    // The copy must open with the key before it may take the chosen name.
    {
        Status opened;
        std::unique_ptr<Database> copy = Database::open(temporary, session.settings().databaseKey, &opened);
        // The result of `finish` takes the place of the open status, so a refusal runs into the
        // same cleanup below as a copy that does not open.
        if (copy && finish)
            opened = finish(*copy);
        // The copy must be closed before it is flushed and renamed; Windows does not normally
        // rename a file that is still open.
        copy.reset();
        // exportTo() has already flushed the file, so a second flush is due only when `finish` may
        // have changed it.
        if (opened && finish)
            opened = syncFile(temporary);
        if (!opened) {
            removeTemporary(temporary);
            return opened;
        }
    }
    if (!steps.passed("verified"))
        return Steps::interrupted();
    if (Status s = replaceFile(temporary, target); !s) {
        removeTemporary(temporary);
        return s;
    }
    if (!steps.passed("replaced"))
        return Steps::interrupted();
    return Status::success();
}

} // namespace

QString restoreSafetyCopyName()
{
    return QStringLiteral("data_before_restore.dat");
}

// Compares files, not spellings, so a link to the live database is refused too. A target that does
// not exist yet passes.
Status checkCopyTarget(const Session &session, const QString &target)
{
    if (sameFile(target, session.databasePath()))
        return Status::failure(
            QStringLiteral("不能把数据库复制到正在使用的数据库文件“%1”上，请换一个文件名或位置！").arg(native(target)));
    if (QFileInfo(target).isDir())
        return Status::failure(QStringLiteral("“%1”是一个文件夹，不能用作数据库文件！").arg(native(target)));
    return Status::success();
}

Status checkSystemDatabase(const QString &path, const QByteArray &key)
{
    if (!QFileInfo(path).isFile())
        return Status::failure(QStringLiteral("文件“%1”不存在！").arg(native(path)));
    Status status;
    std::unique_ptr<Database> db = Database::open(path, key, &status);
    if (!db)
        return status;
    return checkSystemTables(*db, path);
}

Status reinitializeDatabase(Session &session, const MaintenanceStepHook &hook)
{
    const Steps steps(hook);
    const QString live = session.databasePath();
    const QByteArray &key = session.settings().databaseKey;
    if (QFileInfo(live).isDir())
        return Status::failure(QStringLiteral("“%1”是一个文件夹，不能删除，系统没有初始化！").arg(native(live)));

    // The new file is complete before the old one goes, so data.dat is never missing.
    const QString fresh = temporarySibling(live);
    // For failures while the live file is untouched and the session still connected: only the new
    // file has to go.
    auto fail = [&](const Status &s) {
        removeTemporary(fresh);
        return Status::failure(QStringLiteral("不能建立新的数据库文件，系统没有初始化！\r\n\r\n") + s.message());
    };
    if (Status s = createDatabase(fresh, key); !s)
        return fail(s);
    {
        // The block closes the new database before its file is flushed and renamed.
        Status opened;
        std::unique_ptr<Database> db = Database::open(fresh, key, &opened);
        if (!db)
            return fail(opened);
        if (Status s = createBaseTables(*db); !s)
            return fail(s);
    }
    if (Status s = syncFile(fresh); !s)
        return fail(s);
    if (!steps.passed("built"))
        return Steps::interrupted();

    // Left until the new file is complete, so that every earlier failure leaves the session
    // working; the swap needs the live file released.
    session.closeConnection();
    if (!steps.passed("closed"))
        return Steps::interrupted();
    if (Status s = replaceFile(fresh, live); !s) {
        removeTemporary(fresh);
        (void)session.openConnection();
        // The old file is still in place, so the connection is opened on it again; the message
        // reports the failed swap, not the outcome of that reopening.
        return Status::failure(QStringLiteral("原来的数据库文件不能删除，系统没有初始化！\r\n\r\n") + s.message());
    }
    if (!steps.passed("replaced"))
        return Steps::interrupted();
    return session.reopen();
}

Status backupDatabase(Session &session, const QString &target, const MaintenanceStepHook &hook)
{
    return writeCopy(session, target, hook);
}

Status backupDatabaseWith(Session &session, const QString &target, const CopyFinish &finish,
                          const MaintenanceStepHook &hook)
{
    return writeCopy(session, target, hook, finish);
}

Status compactDatabase(Session &session, const QString &target, const MaintenanceStepHook &hook)
{
    // An exported copy is written table by table into a new file, so the pages
    // freed by deleted rows are not carried over: the copy is compact.
    return writeCopy(session, target, hook);
}

Status restoreDatabase(Session &session, const QString &chosen, QString *safetyCopy, const MaintenanceStepHook &hook)
{
    const Steps steps(hook);
    const QString source = QFileInfo(chosen).absoluteFilePath();
    const QString live = session.databasePath();
    const QByteArray &key = session.settings().databaseKey;

    // Nothing is touched before the chosen file has proved to be one of ours.
    if (!QFileInfo(source).isFile())
        return Status::failure(QStringLiteral("文件“%1”不存在！").arg(native(source)) + NotRestored);
    // Beside the live file, not the chosen one, because it is later renamed over the live name.
    const QString incoming = temporarySibling(live);
    {
        Status opened;
        std::unique_ptr<Database> db = Database::open(source, key, &opened);
        if (!db)
            return Status::failure(opened.message() + NotRestored);
        if (Status s = checkSystemTables(*db, source); !s)
            return Status::failure(s.message() + NotRestored);
        // Exporting reads every page, so a damaged source is found here too.
        if (Status s = exportTo(*db, incoming, key); !s) {
            removeTemporary(incoming);
            return Status::failure(s.message() + NotRestored);
        }
    }
    if (!steps.passed("copied"))
        return Steps::interrupted();
    // It is this copy, not the chosen file, that becomes the live database, so the copy itself has
    // to pass the check.
    if (Status s = checkSystemDatabase(incoming, key); !s) {
        removeTemporary(incoming);
        return Status::failure(s.message() + NotRestored);
    }
    if (!steps.passed("verified"))
        return Steps::interrupted();

    // From here on the session no longer writes to the live file, so the safety copy is taken from
    // a file at rest.
    session.closeConnection();
    if (!steps.passed("closed"))
        return Steps::interrupted();

    const QString safety = QDir(session.dataDir()).filePath(restoreSafetyCopyName());
    // Without a live file there is nothing to keep: the restore goes on and `*safetyCopy` stays as
    // the caller set it.
    if (QFileInfo(live).isFile()) {
        const QString safetyPart = temporarySibling(safety);
        // Copied rather than moved, so the live name is never vacant. The safety copy of an
        // earlier restore is replaced only once the new one is complete.
        Status kept = copyFileSynced(live, safetyPart);
        if (kept)
            kept = replaceFile(safetyPart, safety);
        if (!kept) {
            removeTemporary(safetyPart);
            removeTemporary(incoming);
            (void)session.openConnection();
            return Status::failure(QStringLiteral("不能保存原来的数据库：") + kept.message() + NotRestored);
        }
        // Set before the swap, so the caller has the path even when the swap then fails.
        if (safetyCopy)
            *safetyCopy = safety;
    }
    if (!steps.passed("safety-copied"))
        return Steps::interrupted();

    if (Status s = replaceFile(incoming, live); !s) {
        removeTemporary(incoming);
        (void)session.openConnection();
        return Status::failure(s.message() + NotRestored);
    }
    if (!steps.passed("replaced"))
        return Steps::interrupted();
    // The restored file is already in place, so a failure here is returned without the note that
    // the data are unchanged.
    return session.reopen();
}

} // namespace tessarin
