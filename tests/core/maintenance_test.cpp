/*
 * Checks backup, compacting, restoring and reinitializing of the encrypted database file, along
 * with the clean-up at the next start. Each operation works through a Session on a data folder,
 * and the results are judged from outside by reopening files, comparing hashes and looking for
 * unfinished .part files. Marker users in Yhb tell one state of the database from another, so most
 * tests write a marker, run an operation and then read which markers a file holds. Older files
 * with 4 KB pages are made by hand next to the present 16 KB ones, since both have to open. The
 * last tests interrupt each operation at each of its steps and go through the same operations on
 * the command line.
 */
#include "TestData.h"

#include "app/Startup.h"
#include "store/BaseSchema.h"
#include "store/Database.h"
#include "store/Maintenance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// Gives an empty array when the file cannot be read, which differs from any real hash, since
// SHA-256 yields 32 bytes.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Markers differ only in their name. The user ID is the same for each of them, and several may
// stand in one table.
void addMarker(Database &db, const QString &name)
{
    ASSERT_TRUE(db.exec("INSERT INTO Yhb(用户ID, 用户名称) VALUES ('9', ?)", {name}).ok());
}

// The marker user names in a database file opened afresh with the key, or
// "unreadable" when the file does not open as one of ours.
QStringList markersIn(const QString &path, const QByteArray &key = "quorvida")
{
    Status s;
    auto db = Database::open(path, key, &s);
    if (!db)
        return {QStringLiteral("unreadable")};
    // Opening is not enough: a file that lacks one of the base tables also counts as unreadable.
    // An empty list therefore means a complete database without users, which the tests on
    // reinitializing rely on.
    for (const QString &table : baseTableNames()) {
        if (!db->tableExists(table))
            return {QStringLiteral("unreadable")};
    }
    return columnTexts(*db, "SELECT 用户名称 FROM Yhb ORDER BY rowid");
}

// The pattern ends in a star so that journals of unfinished copies, named .part-journal, are found
// as well.
QStringList leftovers(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral("*.part*")}, QDir::Files);
}

// Counts how often the session says that data.dat was replaced.
struct ReplacedCounter : QObject
{
    explicit ReplacedCounter(Session &session)
    {
        // The counter itself is the connection's context object, so the connection ends with it.
        // Counters made inside a loop thus do not pile up on a session that lives longer.
        connect(&session, &Session::databaseReplaced, this, [this] { ++count; });
    }
    int count = 0;
};

// Replaces whatever the file held. The file is closed on return, so callers can open it at once.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Whether `path` reads with the default key when its pages are `pageSize` bytes.
bool readsWithPageSize(const QString &path, int pageSize)
{
    // This uses SQLite directly because Database::open copes with either page size and so could
    // not tell which one a file has.
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // A failed read is an ordinary answer here, so SQLCipher is kept from logging it.
    sqlite3_exec(raw, "PRAGMA cipher_log_level = NONE", nullptr, nullptr, nullptr);
    // Key and page size must both be set before the first read. Neither call looks at the file's
    // content; only the query on sqlite_master decodes the first page and shows whether the two
    // fit.
    sqlite3_key(raw, "quorvida", 8);
    const QByteArray pragma = "PRAGMA cipher_page_size = " + QByteArray::number(pageSize);
    sqlite3_exec(raw, pragma.constData(), nullptr, nullptr, nullptr);
    const bool read = sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(raw);
    return read;
}

// A copy of the open database in SQLCipher's default 4 KB pages, as data files
// were made before, grown until its length is (or is not) a whole number of
// 16 KB pages.
void writeFourKilobytePageCopy(Database &db, const QString &target, bool wholeSixteenKilobytePages)
{
    writeFile(target, {}); // the connection may not create files
    ASSERT_TRUE(db.exec("ATTACH DATABASE ? AS older KEY 'quorvida'", {target}).ok());
    // The page size has to be set before the export writes the first page, because it is fixed
    // from then on.
    ASSERT_TRUE(db.execScript("PRAGMA older.cipher_page_size = 4096").ok());
    ASSERT_TRUE(db.exec("SELECT sqlcipher_export('older')").ok());
    ASSERT_TRUE(db.execScript("CREATE TABLE older.padding(x)").ok());
    // Four 4 KB pages make 16 KB, so the page count modulo 4 decides. Two 3000-byte rows do not
    // fit on one 4 KB page, so the file keeps growing with the rows. With `true`, a copy of 10
    // pages grows to 12, which is 49152 bytes or three 16 KB pages; with `false`, 10 pages are
    // left as they are and 12 would grow by at least one.
    while ((scalar(db, "PRAGMA older.page_count").toLongLong() % 4 == 0) != wholeSixteenKilobytePages)
        ASSERT_TRUE(db.exec("INSERT INTO older.padding VALUES (zeroblob(3000))").ok());
    // Detaching closes the copy, so the length checked next is the final one.
    ASSERT_TRUE(db.execScript("DETACH DATABASE older").ok());
    ASSERT_EQ(QFileInfo(target).size() % 16384 == 0, wholeSixteenKilobytePages);
}

} // namespace

TEST(Maintenance, FilesKeepOpeningWhateverTheirPageSizeAndCopiesTakeTheNewOne)
{
    TempStore store;
    addMarker(store.db(), "kept");
    // The new store gives one positive and one negative answer, which shows that the helper really
    // tells the two sizes apart.
    EXPECT_TRUE(readsWithPageSize(store.dir() + "/data.dat", 16384));
    EXPECT_FALSE(readsWithPageSize(store.dir() + "/data.dat", 4096));

    // A length that is no multiple of 16 KB cannot belong to a file with the newer pages, while a
    // whole multiple fits both sizes. Both kinds must open.
    for (const bool wholeSixteenKilobytePages : {false, true}) {
        QTemporaryDir older;
        const QString path = older.path() + "/data.dat";
        writeFourKilobytePageCopy(store.db(), path, wholeSixteenKilobytePages);
        ASSERT_TRUE(readsWithPageSize(path, 4096));
        EXPECT_EQ(markersIn(path), QStringList{"kept"});
        // A wrong key must fail for either page size, not only for the first one tried.
        EXPECT_EQ(markersIn(path, "wrong"), QStringList{"unreadable"});

        // Such a file is used, written and backed up as any other; its copies
        // take the new page size.
        Session session(older.path());
        ASSERT_TRUE(session.openConnection().ok());
        addMarker(session.db(), "added");
        const QString copy = older.path() + "/copy.dat";
        Status s = backupDatabase(session, copy);
        ASSERT_TRUE(s.ok()) << s.message().toStdString();
        EXPECT_TRUE(readsWithPageSize(copy, 16384));
        EXPECT_EQ(markersIn(copy), (QStringList{"kept", "added"}));
        // The connection is closed before the file is read through another one. The original then
        // still holds both markers.
        session.closeConnection();
        EXPECT_EQ(markersIn(path), (QStringList{"kept", "added"}));
    }
}

// A program killed in the middle of a write leaves a rollback journal; the
// next open plays it back, also into an older file whose length would fit
// the newer page size as well (the first, failed try must not spoil it).
TEST(Maintenance, InterruptedWriteToAnOlderFileIsRolledBackOnOpen)
{
    TempStore store;
    addMarker(store.db(), "before");
    QTemporaryDir older;
    const QString path = older.path() + "/data.dat";
    writeFourKilobytePageCopy(store.db(), path, true);

    // A transaction too large for its cache writes changed pages into the file
    // before it ends; a copy taken then is what a crash leaves behind.
    QTemporaryDir crashed;
    const QString crashedPath = crashed.path() + "/data.dat";
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_key(raw, "quorvida", 8);
    // With a cache of two pages, the large update of padding forces changed pages out to the file
    // before the transaction ends. Yhb is changed first, so its page is among those that can be
    // pushed out, and the file may then say "after" while the journal still holds the page with
    // "before".
    const char *const script = "PRAGMA cipher_page_size = 4096; PRAGMA cache_size = 2; BEGIN; "
                               "UPDATE Yhb SET 用户名称 = 'after'; UPDATE padding SET x = zeroblob(3100);";
    ASSERT_EQ(sqlite3_exec(raw, script, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    // Both files are copied while the transaction is open. The journal must carry the database's
    // name plus "-journal", because SQLite looks for it under that name.
    ASSERT_TRUE(QFile::copy(path + "-journal", crashedPath + "-journal"));
    ASSERT_TRUE(QFile::copy(path, crashedPath));
    // The original is finished properly; from here on only the copied pair matters.
    sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    {
        // A whole number of 16 KB pages long, so that the newer size is tried first.
        QFile file(crashedPath);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Rounds the length up to the next multiple of 16384. A file of 13 small pages, 53248
        // bytes, becomes 65536 bytes, while one of 49152 bytes keeps its length.
        ASSERT_TRUE(file.resize((file.size() + 16383) / 16384 * 16384));
    }

    EXPECT_EQ(markersIn(crashedPath), QStringList{"before"});
    // SQLite removes the journal once it has been played back, so its absence shows that the
    // rollback was completed.
    EXPECT_FALSE(QFileInfo::exists(crashedPath + "-journal"));
    // Opening an older file repairs it but does not convert it: it keeps its 4 KB pages.
    EXPECT_TRUE(readsWithPageSize(crashedPath, 4096));
}

TEST(Maintenance, BackupIsAConsistentCopyWhileTheConnectionStaysOpen)
{
    TempStore store;
    addMarker(store.db(), "before");
    // A table beyond the base tables shows that the whole database is copied.
    ASSERT_TRUE(store.db().exec("CREATE TABLE Fszb(考号 varchar(10), 语文 single)").ok());
    ASSERT_TRUE(store.db().exec("INSERT INTO Fszb VALUES ('001', 88.5)").ok());
    QTemporaryDir elsewhere;
    const QString target = elsewhere.path() + "/backup.dat";
    // The target exists already. The function replaces it without asking; only the command line
    // insists on --force.
    writeFile(target, "an older file under the chosen name");

    Status backedUp = backupDatabase(store.session(), target);
    ASSERT_TRUE(backedUp.ok()) << "[" << backedUp.message().toStdString() << "]"
                               << leftovers(elsewhere.path()).join(",").toStdString();
    EXPECT_TRUE(store.session().isOpen());
    EXPECT_EQ(markersIn(target), QStringList{"before"});
    Status s;
    auto copy = Database::open(target, "quorvida", &s);
    ASSERT_TRUE(copy) << s.message().toStdString();
    EXPECT_EQ(scalar(*copy, "SELECT 语文 FROM Fszb").toDouble(), 88.5);
    // The copy carries the store's key, so another key gives no database at all.
    EXPECT_FALSE(Database::open(target, "another key", &s));
    EXPECT_TRUE(leftovers(elsewhere.path()).isEmpty());
}

TEST(Maintenance, BackupRefusesTargetsItCannotUseAndLeavesNothingBehind)
{
    TempStore store;
    // Taken while the connection is open; the same hash at the end shows that no refused backup
    // wrote to the live file.
    const QByteArray live = fileHash(store.session().databasePath());
    QTemporaryDir elsewhere;
    QDir(elsewhere.path()).mkdir("folder.dat");

    // The live file under its own path, the same file spelled differently, an existing folder, and
    // a path in a folder that does not exist. The second needs more than a comparison of the
    // texts.
    const QStringList refused = {store.session().databasePath(), store.dir() + "/./data.dat",
                                 elsewhere.path() + "/folder.dat", elsewhere.path() + "/no such folder/b.dat"};
    for (const QString &target : refused) {
        Status s = backupDatabase(store.session(), target);
        EXPECT_FALSE(s.ok()) << target.toStdString();
        EXPECT_FALSE(s.message().isEmpty());
        EXPECT_TRUE(store.session().isOpen());
    }
    EXPECT_EQ(fileHash(store.session().databasePath()), live);
    EXPECT_TRUE(leftovers(elsewhere.path()).isEmpty());
    EXPECT_TRUE(leftovers(store.dir()).isEmpty());
}

TEST(Maintenance, RestoreBringsBackTheBackupAndKeepsTheReplacedFile)
{
    TempStore store;
    addMarker(store.db(), "saved");
    QTemporaryDir elsewhere;
    const QString backup = elsewhere.path() + "/backup.dat";
    ASSERT_TRUE(backupDatabase(store.session(), backup).ok());
    // The row and the table added after the backup must both disappear, so the restore has to
    // replace the database, not merge into it.
    addMarker(store.db(), "later");
    ASSERT_TRUE(store.db().exec("CREATE TABLE Bjxxb(学校 varchar(10))").ok());

    ReplacedCounter replaced(store.session());
    QString safety;
    Status s = restoreDatabase(store.session(), backup, &safety);
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
    EXPECT_EQ(replaced.count, 1);
    ASSERT_TRUE(store.session().isOpen());
    EXPECT_EQ(columnTexts(store.db(), "SELECT 用户名称 FROM Yhb"), QStringList{"saved"});
    EXPECT_FALSE(store.db().tableExists("Bjxxb"));

    EXPECT_EQ(safety, store.dir() + "/" + restoreSafetyCopyName());
    // The safety copy holds the state just before the restore, with the marker that the backup
    // does not know.
    EXPECT_EQ(markersIn(safety), (QStringList{"saved", "later"}));
    EXPECT_TRUE(leftovers(store.dir()).isEmpty());

    // Restoring the safety copy undoes the restore, even though the restore
    // itself writes a new safety copy under that very name.
    ASSERT_TRUE(restoreDatabase(store.session(), safety).ok());
    EXPECT_EQ(columnTexts(store.db(), "SELECT 用户名称 FROM Yhb"), (QStringList{"saved", "later"}));
    // The name now holds the state that was replaced last, so one more restore from it would bring
    // back "saved".
    EXPECT_EQ(markersIn(safety), QStringList{"saved"});
}

TEST(Maintenance, RestoreRefusesAnythingButThisSystemsDatabaseAndChangesNothing)
{
    TempStore store;
    addMarker(store.db(), "live");
    QTemporaryDir elsewhere;
    const QString dir = elsewhere.path();

    writeFile(dir + "/text.dat", "这不是数据库，只是一段文字。\n");
    writeFile(dir + "/empty.dat", "");
    // Database::open is given only existing files here, so each test file is created first. The
    // block that follows closes its connection before the restore reads the file.
    ASSERT_TRUE(createDatabase(dir + "/otherkey.dat", "not the key").ok());
    {
        Status s;
        auto other = Database::open(dir + "/otherkey.dat", "not the key", &s);
        ASSERT_TRUE(createBaseTables(*other).ok());
    }
    ASSERT_TRUE(createDatabase(dir + "/otherprogram.dat", "quorvida").ok());
    {
        Status s;
        auto other = Database::open(dir + "/otherprogram.dat", "quorvida", &s);
        ASSERT_TRUE(other->exec("CREATE TABLE invoices(id integer, amount double)").ok());
    }
    ASSERT_TRUE(createDatabase(dir + "/nousers.dat", "quorvida").ok());
    {
        Status s;
        auto other = Database::open(dir + "/nousers.dat", "quorvida", &s);
        ASSERT_TRUE(createBaseTables(*other).ok());
        ASSERT_TRUE(other->exec("DROP TABLE Yhb").ok());
        // A table with the right name but other columns passes the check for the name and reaches
        // the one for the columns.
        ASSERT_TRUE(other->exec("CREATE TABLE Yhb(name text)").ok());
    }

    const struct
    {
        const char *file;
        const char *says;
    } cases[] = {
        {"text.dat", "不是本系统的数据库文件"}, {"empty.dat", "没有表“Yhb”"},
        {"otherkey.dat", "数据库密码不正确"},   {"otherprogram.dat", "没有表“Yhb”"},
        {"nousers.dat", "表“Yhb”的列不对"},     {"missing.dat", "不存在"},
    };
    const QByteArray before = fileHash(store.session().databasePath());
    for (const auto &c : cases) {
        // A counter for each case, so a signal from one refusal could not be hidden by the others.
        ReplacedCounter replaced(store.session());
        Status s = restoreDatabase(store.session(), dir + "/" + c.file);
        ASSERT_FALSE(s.ok()) << c.file;
        EXPECT_TRUE(s.message().contains(QString::fromUtf8(c.says))) << s.message().toStdString();
        // The message has to name the cause and also say that nothing was restored.
        EXPECT_TRUE(s.message().contains("数据库没有还原")) << s.message().toStdString();
        EXPECT_EQ(fileHash(store.session().databasePath()), before) << c.file;
        EXPECT_EQ(replaced.count, 0);
        ASSERT_TRUE(store.session().isOpen());
        EXPECT_EQ(columnTexts(store.db(), "SELECT 用户名称 FROM Yhb"), QStringList{"live"});
    }
    // A refused restore leaves no safety copy behind, which would otherwise suggest that data.dat
    // had been replaced.
    EXPECT_FALSE(QFile::exists(store.dir() + "/" + restoreSafetyCopyName()));
    EXPECT_TRUE(leftovers(store.dir()).isEmpty());
}

TEST(Maintenance, CompactedCopyDropsTheSpaceOfDeletedRowsAndRestores)
{
    TempStore store;
    Database &db = store.db();
    ASSERT_TRUE(db.exec("CREATE TABLE Fszb(考号 varchar(10), 姓名 varchar(10), 备注 text)").ok());
    {
        // One transaction for all 12000 rows; otherwise each insert would be committed, and
        // written to disk, on its own.
        Transaction tx(db);
        // Enough rows for many more pages than the tables' own first pages.
        for (int i = 0; i < 12000; ++i)
            ASSERT_TRUE(db.exec("INSERT INTO Fszb VALUES (?, '某某', ?)", {i, QString(200, QChar('x'))}).ok());
        ASSERT_TRUE(tx.commit().ok());
    }
    // Numbers bound to a varchar column are stored as texts, so comparing with '7' leaves exactly
    // one row. The pages of the deleted rows stay in the file as free pages, which keeps the live
    // file large.
    ASSERT_TRUE(db.exec("DELETE FROM Fszb WHERE 考号 <> '7'").ok());
    addMarker(db, "kept");
    const QString live = store.session().databasePath();
    // Hash and size are taken after the last change, so a difference later could only come from
    // the compacting.
    const QByteArray before = fileHash(live);
    const qint64 liveSize = QFileInfo(live).size();

    QTemporaryDir elsewhere;
    const QString copy = elsewhere.path() + "/Data.dat";
    ASSERT_TRUE(compactDatabase(store.session(), copy).ok());
    // The texts alone take 12000 × 200 bytes, about 2.4 MB, so the copy has to stay below roughly
    // a quarter of that or more. The wide margin keeps the check apart from small changes in page
    // use.
    EXPECT_LT(QFileInfo(copy).size() * 4, liveSize);
    EXPECT_EQ(fileHash(live), before);
    EXPECT_EQ(QFileInfo(live).size(), liveSize);
    EXPECT_TRUE(store.session().isOpen());

    // Empties the table first, so row 7 can only come back from the compacted copy.
    ASSERT_TRUE(store.db().exec("DELETE FROM Fszb").ok());
    ASSERT_TRUE(restoreDatabase(store.session(), copy).ok());
    EXPECT_EQ(columnTexts(store.db(), "SELECT 考号 FROM Fszb"), QStringList{"7"});
    EXPECT_EQ(columnTexts(store.db(), "SELECT 用户名称 FROM Yhb"), QStringList{"kept"});
}

TEST(Maintenance, ReinitializeLeavesOnlyTheEmptyBaseTables)
{
    TempStore store;
    // The user belongs to the session and not to the file, so name and type must outlive the
    // replaced database.
    store.session().setUser("张老师", "sys");
    addMarker(store.db(), "gone");
    ASSERT_TRUE(store.db().exec("CREATE TABLE Fszb(考号 varchar(10))").ok());
    ReplacedCounter replaced(store.session());

    ASSERT_TRUE(reinitializeDatabase(store.session()).ok());
    EXPECT_EQ(replaced.count, 1);
    ASSERT_TRUE(store.session().isOpen());
    EXPECT_EQ(store.db().tableNames(), baseTableNames());
    // Not even a default account is there; the login adds that at its next start.
    EXPECT_EQ(scalar(store.db(), "SELECT count(*) FROM Yhb").toInt(), 0);
    EXPECT_EQ(store.session().userName(), QStringLiteral("张老师"));
    EXPECT_EQ(store.session().userType(), QStringLiteral("sys"));
    EXPECT_TRUE(leftovers(store.dir()).isEmpty());
    // The new file is encrypted with the same key.
    EXPECT_EQ(markersIn(store.session().databasePath()), QStringList{});
}

TEST(Maintenance, ReinitializeSaysWhyWhenDataDatCannotBeReplaced)
{
    QTemporaryDir dir;
    // A folder stands where the data file belongs, so the new file cannot take its place, and the
    // folder must still be there afterwards.
    ASSERT_TRUE(QDir(dir.path()).mkdir("data.dat"));
    Session session(dir.path());
    Status s = reinitializeDatabase(session);
    ASSERT_FALSE(s.ok());
    EXPECT_TRUE(s.message().contains("文件夹")) << s.message().toStdString();
    EXPECT_TRUE(QFileInfo(session.databasePath()).isDir());

    // A data folder that is gone: the new file cannot be created.
    Session nowhere(dir.path() + "/missing");
    s = reinitializeDatabase(nowhere);
    ASSERT_FALSE(s.ok());
    EXPECT_TRUE(s.message().startsWith("不能建立新的数据库文件，系统没有初始化！")) << s.message().toStdString();
}

// A program killed between any two steps leaves data.dat whole: either the old
// database or the new one, never a damaged or missing file.
TEST(Maintenance, AnInterruptionBetweenStepsNeverDamagesDataDat)
{
    // One prepared folder: data.dat says "live", other.dat (a backup) says "other".
    TempStore pristine;
    // The backup is made while the marker says "other", and the live row is renamed afterwards.
    // The two files thus differ only in that name, which tells them apart later.
    addMarker(pristine.db(), "other");
    ASSERT_TRUE(backupDatabase(pristine.session(), pristine.dir() + "/other.dat").ok());
    ASSERT_TRUE(pristine.db().exec("UPDATE Yhb SET 用户名称 = 'live'").ok());
    // The connection is closed before the files are copied below, so no open transaction or
    // journal is left out of the copies.
    pristine.session().closeConnection();

    enum class Op { Backup, Compact, Restore, Reinitialize };
    // Gives the four operations one shape. `other` is the target of Backup and Compact but the
    // source of Restore, and Reinitialize does not use it. The hook is asked at each step and
    // stops the operation by returning false.
    auto run = [](Op op, Session &session, const QString &other, const MaintenanceStepHook &hook) {
        switch (op) {
        case Op::Backup:
            return backupDatabase(session, other, hook);
        case Op::Compact:
            return compactDatabase(session, other, hook);
        case Op::Restore:
            return restoreDatabase(session, other, nullptr, hook);
        case Op::Reinitialize:
            return reinitializeDatabase(session, hook);
        }
        return Status::success();
    };
    // An interrupted operation leaves its folder changed, so each run gets its own copy of the
    // prepared one.
    auto freshCopy = [&](QTemporaryDir &dir) {
        for (const char *name : {"data.dat", "other.dat"})
            EXPECT_TRUE(QFile::copy(pristine.dir() + "/" + name, dir.path() + "/" + name));
    };

    for (Op op : {Op::Backup, Op::Compact, Op::Restore, Op::Reinitialize}) {
        QStringList stepNames; // learnt from a run without interruption
        {
            QTemporaryDir dir;
            freshCopy(dir);
            Session session(dir.path());
            // This hook only records the names and lets each step pass. The session has not been
            // opened yet, while the interrupted runs below start with an open one, so both ways
            // are covered.
            ASSERT_TRUE(run(op, session, dir.path() + "/other.dat", [&](const QString &step) {
                            stepNames << step;
                            return true;
                        }).ok());
        }
        // With too few steps reported, the loop below would prove little or nothing.
        ASSERT_GE(stepNames.size(), 3);

        for (const QString &killedAt : stepNames) {
            SCOPED_TRACE(int(op));
            SCOPED_TRACE(killedAt.toStdString());
            QTemporaryDir dir;
            freshCopy(dir);
            const QString other = dir.path() + "/other.dat";
            {
                Session session(dir.path());
                ASSERT_TRUE(session.openConnection().ok());
                // The hook refuses exactly the step under test, and the operation must then report
                // failure even if its result is already in place.
                EXPECT_FALSE(run(op, session, other, [&](const QString &step) { return step != killedAt; }).ok());
            } // the dead program's connection goes with it

            // What the next start finds.
            const QStringList live = markersIn(dir.path() + "/data.dat");
            const QStringList chosen = markersIn(other);
            const QStringList empty;
            switch (op) {
            case Op::Backup:
            case Op::Compact:
                // Backup and Compact must leave the live file's content alone. Their target may
                // hold its old content, "other", or the finished copy, "live", depending on
                // whether the stop came before or after the replacement.
                EXPECT_EQ(live, QStringList{"live"});
                EXPECT_TRUE(chosen == QStringList{"live"} || chosen == QStringList{"other"})
                    << chosen.join(",").toStdString();
                break;
            case Op::Restore:
                // The live database is either the old or the restored one, and the backup it came
                // from stays unchanged in both cases.
                EXPECT_TRUE(live == QStringList{"live"} || live == QStringList{"other"})
                    << live.join(",").toStdString();
                EXPECT_EQ(chosen, QStringList{"other"});
                break;
            case Op::Reinitialize:
                // The empty list stands for the new database with its base tables and no users. A
                // damaged or missing file would read as "unreadable" and match neither.
                EXPECT_TRUE(live == QStringList{"live"} || live == empty) << live.join(",").toStdString();
                break;
            }

            // The next start clears away the unfinished copy.
            Session next(dir.path());
            StartupResult started;
            ASSERT_TRUE(prepareStore(next, &started).ok());
            EXPECT_EQ(leftovers(dir.path()), QStringList());
        }
    }
}

TEST(Maintenance, StartupRemovesOnlyUnfinishedCopies)
{
    TempStore store;
    // The store's own connection is closed, so the start under test is the only one using the
    // folder.
    store.session().closeConnection();
    const QStringList stale{"data.dat.3k9x0ab.part", "data.dat.3k9x0ab.part-journal", "备份.dat.z1.part"};
    // Each name differs from an unfinished copy in one way: no data file name in front, an
    // ordinary workbook, a capital letter in the middle part, or a further ending after .part. A
    // wider pattern would delete such files.
    const QStringList kept{"notes.part", "成绩.xls", "data.dat.Q1.part", "data.dat.1.part.txt"};
    for (const QString &name : stale + kept)
        writeFile(store.dir() + "/" + name, "x");
    Session session(store.dir());
    StartupResult started;
    ASSERT_TRUE(prepareStore(session, &started).ok());
    for (const QString &name : stale)
        EXPECT_FALSE(QFile::exists(store.dir() + "/" + name)) << name.toStdString();
    for (const QString &name : kept)
        EXPECT_TRUE(QFile::exists(store.dir() + "/" + name)) << name.toStdString();
    EXPECT_TRUE(QFile::exists(store.dir() + "/data.dat"));
}

TEST(Maintenance, CommandLineReplacesExistingFilesOnlyWithForce)
{
    TempStore store;
    addMarker(store.db(), "first");
    store.session().closeConnection();
    const QString live = store.session().databasePath();
    QTemporaryDir elsewhere;
    const QString backup = elsewhere.path() + "/b.dat";

    CliRun r = runCli(store.dir(), {"backup", backup});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(markersIn(backup), QStringList{"first"});
    // Remembered so that the refused second run can be shown to have left the file alone, not
    // merely to have returned an error.
    const QByteArray backupBytes = fileHash(backup);

    r = runCli(store.dir(), {"backup", backup});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("--force")) << r.err.toStdString();
    EXPECT_EQ(fileHash(backup), backupBytes);
    EXPECT_EQ(runCli(store.dir(), {"compact", backup}).exitCode, 1);
    EXPECT_EQ(runCli(store.dir(), {"backup", live, "--force"}).exitCode, 1); // never onto itself
    EXPECT_NE(runCli(store.dir(), {"backup"}).exitCode, 0);

    {
        // Changes the live marker so that the backup and the live file differ. The block closes
        // the connection before the next command runs.
        Session session(store.dir());
        ASSERT_TRUE(session.openConnection().ok());
        ASSERT_TRUE(session.db().exec("UPDATE Yhb SET 用户名称 = 'second'").ok());
    }
    const QByteArray liveBytes = fileHash(live);
    writeFile(elsewhere.path() + "/text.dat", "plain text");
    // --force permits replacing data.dat but does not skip the check of the file's content.
    r = runCli(store.dir(), {"restore", elsewhere.path() + "/text.dat", "--force"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("没有还原")) << r.err.toStdString();
    r = runCli(store.dir(), {"restore", backup});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("--force")) << r.err.toStdString();
    // Covers both refusals above, the one for the content and the one for the missing --force.
    EXPECT_EQ(fileHash(live), liveBytes);

    r = runCli(store.dir(), {"restore", backup, "--force"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("数据库恢复成功！")) << r.out.toStdString();
    EXPECT_EQ(markersIn(live), QStringList{"first"});
    EXPECT_EQ(markersIn(store.dir() + "/" + restoreSafetyCopyName()), QStringList{"second"});

    // The option may also stand before the path.
    r = runCli(store.dir(), {"compact", "--force", backup});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), "数据库压缩成功！");
    EXPECT_EQ(markersIn(backup), QStringList{"first"});

    // A damaged data.dat is brought back from the backup; the damaged file is kept.
    writeFile(live, "damaged");
    r = runCli(store.dir(), {"restore", backup, "--force"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(markersIn(live), QStringList{"first"});
    // The safety copy matches the damaged file byte for byte, so keeping it does not depend on the
    // file opening as a database.
    EXPECT_EQ(fileHash(store.dir() + "/" + restoreSafetyCopyName()),
              QCryptographicHash::hash("damaged", QCryptographicHash::Sha256));
}
