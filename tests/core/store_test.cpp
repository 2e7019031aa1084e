/*
 * Runs the encrypted SQLite store through creation and opening with a key, declared column checks,
 * transactions, table replacement, row streaming and bulk inserts, then checks password hashes,
 * decimal rounding and the command line. The store tests work in temporary directories of their
 * own, mostly through a TempStore and its Database, so no test builds on rows another one left.
 * Results are mostly read back as SQL text with scalar and columnTexts, which also shows how
 * SQLite stored a value. CountedBlocks is the row source shared by the tests of direct block
 * inserts and of rows written aside.
 */
#include "TestData.h"

#include "app/Startup.h"
#include "store/AsideTable.h"
#include "store/BaseSchema.h"
#include "store/Database.h"
#include "store/PasswordHash.h"
#include "store/ResultRows.h"
#include "store/RowStream.h"
#include "store/SqlIdentifier.h"
#include "store/TableLayout.h"
#include "store/TableReplacement.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// Returns at most n raw bytes. A value-returning function cannot use ASSERT, so a failed open is
// only recorded; the read then yields an empty array and the caller carries on.
QByteArray fileHead(const QString &path, int n)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.read(n);
}

} // namespace

TEST(Store, FirstStartCreatesEncryptedFileWithTheFifteenTables)
{
    QTemporaryDir dir;
    Session session(dir.path());
    StartupResult result;
    ASSERT_TRUE(prepareStore(session, &result).ok());
    EXPECT_TRUE(result.createdDatabase);
    EXPECT_EQ(result.userNames, QStringList{QStringLiteral("admin")});
    EXPECT_EQ(result.hint, QStringLiteral("默认用户名：admin  密码：tovek 你应该修改默认密码。"));

    // The plain header is fifteen letters and a closing NUL, so its length is given explicitly;
    // built from the bare pointer, the array would stop at the NUL and never equal sixteen bytes
    // read from a file.
    EXPECT_NE(fileHead(session.databasePath(), 16), QByteArray("SQLite format 3\0", 16));
    EXPECT_EQ(session.db().tableNames(), baseTableNames());
    EXPECT_EQ(session.db().columnNames(QStringLiteral("Bllyfb")),
              (QStringList{"序号", "学校", "科目", "任课教师", "班级", "学生基数", "参评人数", "参考人数", "平均分",
                           "优秀率", "及格率", "平均分排名", "优秀率排名", "及格率排名"}));
    EXPECT_EQ(session.db().columnNames(QStringLiteral("Yhb")),
              (QStringList{"用户ID", "用户名称", "用户密码", "用户类型", "密码保存"}));
}

TEST(Store, KeyIsRequiredAndComesFromTheSettings)
{
    TempStore store;
    const QString path = store.session().databasePath();
    // The session lets go of the file first, so the opens and the copy below work on a database
    // that this connection no longer holds.
    store.session().closeConnection();

    Status status;
    // SQLCipher accepts any key when it is set and notices a wrong one only when it reads a page.
    // A refusal here therefore requires open to read from the file before it returns.
    EXPECT_FALSE(Database::open(path, "wrong", &status));
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(Database::open(path, QByteArray(), &status));
    EXPECT_TRUE(Database::open(path, "quorvida", &status)) << status.message().toStdString();

    // Another tessarin.ini with another key cannot open this file.
    QTemporaryDir other;
    QFile::copy(path, other.path() + "/data.dat");
    QFile ini(other.path() + "/tessarin.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[database]\nkey=somethingelse\n");
    // Closing flushes the buffered settings to disk; a Session made before that could find an
    // empty file.
    ini.close();
    Session otherSession(other.path());
    EXPECT_FALSE(otherSession.openConnection().ok());
}

TEST(Store, SecondCreateBaseTablesGivesTheSameEmptyTables)
{
    TempStore store;
    Database &db = store.db();
    // A row inside a base table and a table outside the list: the second creation must remove the
    // former and leave the latter.
    ASSERT_TRUE(db.exec("INSERT INTO Yhb(用户名称) VALUES ('x')").ok());
    ASSERT_TRUE(db.exec("CREATE TABLE Fszb(学校 varchar(10))").ok());
    ASSERT_TRUE(createBaseTables(db).ok());
    QStringList expected = baseTableNames() << "Fszb";
    QStringList actual = db.tableNames();
    // Both lists are sorted because only the set of names matters here; a table listed twice would
    // still show up.
    expected.sort();
    actual.sort();
    EXPECT_EQ(actual, expected);
    for (const QString &t : baseTableNames())
        EXPECT_EQ(scalar(db, "SELECT count(*) FROM " + quoteIdentifier(t)).toInt(), 0) << t.toStdString();
    EXPECT_TRUE(db.tableExists("Fszb")); // tables outside the fifteen stay
}

TEST(Store, TableNamesCompareExactly)
{
    TempStore store;
    ASSERT_TRUE(store.db().exec("CREATE TABLE Bjxxb(x)").ok());
    EXPECT_TRUE(store.db().tableExists("Bjxxb"));
    EXPECT_FALSE(store.db().tableExists("bjxxb"));
    EXPECT_TRUE(store.db().dropTableIfExists("nothing here").ok());
    // SQLite matches table names without regard to ASCII case, so a bare DROP TABLE IF EXISTS
    // would take Bjxxb here. The call must succeed and yet drop nothing.
    EXPECT_TRUE(store.db().dropTableIfExists("bjxxb").ok());
    EXPECT_TRUE(store.db().tableExists("Bjxxb"));
}

TEST(Store, MissingFileIsAnErrorNotACreation)
{
    QTemporaryDir dir;
    Session session(dir.path());
    Status s = session.openConnection();
    EXPECT_FALSE(s.ok());
    EXPECT_FALSE(s.message().isEmpty());
    EXPECT_FALSE(session.isOpen());
    // SQLite's default open mode creates a missing file, so a failed open must also be shown to
    // leave none behind.
    EXPECT_FALSE(QFile::exists(session.databasePath()));
}

TEST(Store, WidthsAndTypesBind)
{
    TempStore store;
    Database &db = store.db();
    // Width is counted in characters, not bytes: this name has seven and is refused, while the
    // six-character one below passes although it takes 18 bytes in UTF-8.
    Status tooLong = db.exec("INSERT INTO Yhb(用户名称) VALUES (?)", {QStringLiteral("七个字的名字啊")});
    EXPECT_FALSE(tooLong.ok());
    EXPECT_EQ(tooLong.message(), QStringLiteral("“用户名称”的内容太长，最多只能有 6 个字符！"));
    EXPECT_TRUE(db.exec("INSERT INTO Yhb(用户名称) VALUES (?)", {QStringLiteral("六个字的名字")}).ok());

    EXPECT_FALSE(db.exec("INSERT INTO Kmszb(科目满分) VALUES (?)", {150.5}).ok());
    // The column's affinity turns the text '150' into an integer before the check sees it, so a
    // number handed over as text is accepted and typeof reports integer.
    EXPECT_TRUE(db.exec("INSERT INTO Kmszb(科目满分) VALUES (?)", {QStringLiteral("150")}).ok());
    EXPECT_EQ(scalar(db, "SELECT typeof(科目满分) FROM Kmszb").toString(), "integer");

    EXPECT_FALSE(db.exec("INSERT INTO Pllyfb(平均分) VALUES (?)", {75.123}).ok());
    // 200 / 3 has endless decimals and would fail like 75.123 above; rounded to 66.67 first, it
    // meets the two-decimal check.
    EXPECT_TRUE(db.exec("INSERT INTO Pllyfb(平均分) VALUES (?)", {roundHalfAwayFromZero(200.0 / 3.0, 2)}).ok());
    EXPECT_DOUBLE_EQ(scalar(db, "SELECT 平均分 FROM Pllyfb").toDouble(), 66.67);
}

TEST(Store, ValuesWithQuotesAreBoundNotSpliced)
{
    TempStore store;
    Database &db = store.db();
    const QString name = QStringLiteral("o'x\";-");
    ASSERT_TRUE(db.exec("INSERT INTO Yhb(用户名称) VALUES (?)", {name}).ok());
    EXPECT_EQ(columnTexts(db, "SELECT 用户名称 FROM Yhb WHERE 用户名称 = ?", {name}), QStringList{name});
    // A double quote inside an identifier is doubled and the whole is wrapped in quotes, which is
    // how SQL tells it from the closing quote.
    EXPECT_EQ(quoteIdentifier("a\"b"), "\"a\"\"b\"");
    ASSERT_TRUE(db.exec("CREATE TABLE " + quoteIdentifier("语\"文 单科") + "(" + quoteIdentifier("x\"y") + ")").ok());
    EXPECT_TRUE(db.tableExists("语\"文 单科"));
}

TEST(Store, TransactionsRollBackUnlessCommitted)
{
    TempStore store;
    Database &db = store.db();
    {
        // The inner rollback must undo row 2 alone and leave the outer transaction open, so that
        // row 1 can still be committed. Row 3, in the block after this one, is dropped by the
        // destructor for want of a commit, which leaves 600 as the only score.
        Transaction tx(db);
        ASSERT_TRUE(db.exec("INSERT INTO Zffdfsb VALUES (1, 600)").ok());
        {
            Transaction inner(db);
            ASSERT_TRUE(db.exec("INSERT INTO Zffdfsb VALUES (2, 500)").ok());
        } // inner rolled back
        ASSERT_TRUE(tx.commit().ok());
    }
    {
        Transaction tx(db);
        ASSERT_TRUE(db.exec("INSERT INTO Zffdfsb VALUES (3, 400)").ok());
    }
    EXPECT_EQ(columnTexts(db, "SELECT 分段分数 FROM Zffdfsb"), QStringList{"600"});
}

TEST(Store, TextLengthCountsAsTheEngineDoes)
{
    TempStore store;
    sqlite3 *raw = store.db().handle();
    // These are std::string values so that bytes after a NUL survive: the last case is built with
    // its length of 5, and the engine counts 2. The é literal is split before its b because a hex
    // escape swallows every hex digit that follows, and b is one.
    const std::string cases[] = {
        "",
        "abc",
        "六个字的名字",
        "a\xC3\xA9"
        "b",                      // two-byte é
        "\xF0\x9F\x98\x80",       // one four-byte character
        "\x80\x80x",              // stray continuation bytes
        "\xE5\xAD",               // a character cut short
        std::string("ab\0cd", 5), // a NUL ends the text
    };
    sqlite3_stmt *stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT length(?)", -1, &stmt, nullptr), SQLITE_OK);
    for (const std::string &text : cases) {
        // The length is passed explicitly, since with -1 SQLite would stop at the first NUL itself
        // and the last case would prove nothing.
        sqlite3_bind_text(stmt, 1, text.data(), int(text.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        EXPECT_EQ(sqlTextLength(text), sqlite3_column_int(stmt, 0)) << text;
        // A statement that has returned a row must be reset before it can be bound again;
        // otherwise the next bind fails and the old text stays in place.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
}

// The new rows of a replaced table go to pages that were free when the
// transaction began or to the end of the file, never to the pages the old
// rows leave in the same transaction; a rollback gives the old table back.
TEST(Store, ReplacedTablesNeverTakeTheOldRowsPages)
{
    TempStore store;
    Database &db = store.db();
    const TableLayout layout = TableLayout::parse("结果", "名称 varchar(6),分数 decimal(4,1)");
    // The longest name, 第9000名, has exactly the six characters the column allows. The lowest score
    // is 0.1 plus the offset, so min(分数) tells which fill the table holds: offset 1 gives 1.1,
    // offset 2 gives 2.1.
    const QString fill = "INSERT INTO 结果 WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < 9000) SELECT '第' || i || '名', i / 10.0 + ? FROM n";
    auto pages = [&](const char *pragma) { return scalar(db, QStringLiteral("PRAGMA ") + pragma).toLongLong(); };
    // One whole replacement: the transaction opens first, then create, fill and finish run in that
    // order. Without a commit the transaction's destructor rolls back, and since replacement is
    // declared after tx it is gone by then. A failing ASSERT leaves only this lambda, not the
    // test.
    auto replace = [&](double offset, bool commit) {
        Transaction tx(db);
        TableReplacement replacement(db);
        ASSERT_TRUE(replacement.create(layout).ok());
        ASSERT_TRUE(db.exec(fill, {offset}).ok());
        ASSERT_TRUE(replacement.finish().ok());
        if (commit) {
            ASSERT_TRUE(tx.commit().ok());
        }
    };
    ASSERT_TRUE(recreateTable(db, layout).ok());
    // Measured before the fill, so that rowPages counts only the pages the rows added.
    const qint64 empty = pages("page_count");
    ASSERT_TRUE(db.exec(fill, {0}).ok());
    const qint64 rowPages = pages("page_count") - empty;
    // The table has to be larger than a few pages, because small ones are dropped at once, as the
    // end of this test shows, and the page counts below would not hold.
    ASSERT_GT(rowPages, 3);

    replace(1, true);
    EXPECT_GE(pages("freelist_count"), rowPages); // the old rows' pages, not reused
    // Old and new rows were in the file side by side, so it has room for both. With 20 pages when
    // empty and 50 of rows, it must now have at least 120.
    EXPECT_GE(pages("page_count"), empty + 2 * rowPages);
    EXPECT_EQ(scalar(db, "SELECT min(分数) FROM 结果").toDouble(), 1.1);

    // The next replacement writes into that room: the file does not grow.
    const qint64 grown = pages("page_count");
    replace(2, true);
    EXPECT_EQ(pages("page_count"), grown);
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM 结果").toInt(), 9000);

    replace(3, false); // rolled back
    EXPECT_EQ(scalar(db, "SELECT min(分数) FROM 结果").toDouble(), 2.1);
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM sqlite_master WHERE name LIKE 'tessarin_replaced%'").toInt(), 0);
    // SQLite rewrites the stored CREATE text when a table is renamed, so equality shows that the
    // table carries the very text it was created with.
    EXPECT_EQ(scalar(db, "SELECT sql FROM sqlite_master WHERE name = '结果'").toString(), layout.createSql());

    // A table of a few pages is dropped at once, and a rollback still gives it back.
    ASSERT_TRUE(db.exec("DELETE FROM 结果 WHERE rowid > 100").ok());
    {
        Transaction tx(db);
        TableReplacement replacement(db);
        ASSERT_TRUE(replacement.create(layout).ok());
        EXPECT_EQ(scalar(db, "SELECT count(*) FROM sqlite_master WHERE name LIKE 'tessarin_replaced%'").toInt(), 0);
        // The new, empty table already stands under the old name inside the transaction. Neither
        // finish nor commit follows, so leaving the block must bring the 100 rows back.
        EXPECT_EQ(scalar(db, "SELECT count(*) FROM 结果").toInt(), 0);
    }
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM 结果").toInt(), 100);
}

// A whole-table read hands each row's values over in the order the table is
// read; the first failure ends it and comes back as it was.
TEST(Store, RowsHandedOverUntilTheFirstFailure)
{
    TempStore store;
    Database &db = store.db();
    ASSERT_TRUE(
        db.execScript("CREATE TABLE t(a, b); INSERT INTO t VALUES(1, '甲'), (2, NULL), (3, 'x'), (4, 'y');").ok());
    QStringList seen;
    const Status read = forEachRow(db, "a, b", "FROM t ORDER BY rowid", [&](const RowValues &row) {
        seen << QString::number(row.integer(0)) +
                    (row.isNull(1) ? QStringLiteral("-")
                                   : QString::fromUtf8(row.utf8(1).data(), int(row.utf8(1).size())));
        // Row 2 is noted before its failure is returned, so seen ends with "2-", the dash standing
        // for NULL, and rows 3 and 4 are never handed over.
        return row.integer(0) == 2 ? Status::failure("第二行有误") : Status::success();
    });
    EXPECT_EQ(read.message(), "第二行有误");
    EXPECT_EQ(seen, (QStringList{"1甲", "2-"}));

    seen.clear();
    EXPECT_TRUE(forEachRow(db, "a, b", "FROM t", [&](const RowValues &row) {
                    // The integers are read as doubles here; QString::number writes 1.0 as "1", so
                    // the expected texts have no decimals.
                    seen << QString::number(row.real(0));
                    return Status::success();
                }).ok());
    EXPECT_EQ(seen, (QStringList{"1", "2", "3", "4"}));
    // The function takes nothing that SQL text could make up.
    EXPECT_FALSE(db.exec("SELECT tessarin_each(1, a) FROM t").ok());
    // The callback can only succeed, so this failure must come from the statement itself.
    EXPECT_FALSE(forEachRow(db, "a", "FROM no_such_table", [](const RowValues &) { return Status::success(); }).ok());
}

namespace {

// Row r: r, '第r行' and r tenths (NULL every third row), a block of three
// rows at a time; counts the blocks it is asked for.
class CountedBlocks : public BlockedRows
{
  public:
    // The texts are built once and never changed afterwards; fill only reads them.
    explicit CountedBlocks(qint64 rows)
        : BlockedRows(3, 3)
        , m_rows(rows)
    {
        for (qint64 r = 0; r < rows; ++r)
            m_texts.push_back("第" + std::to_string(r) + "行");
    }
    qint64 rowCount() const override { return m_rows; }
    // Mutable because fill is const. Nothing guards it, so read it only after the insert that
    // calls fill has returned.
    mutable QList<qint64> firsts;

  protected:
    // Here first and r number rows of the whole source, not of the block. Each row gives three
    // values in column order, the null included. With seven rows the calls start at 0, 3 and 6
    // with counts 3, 3 and 1; row 4 gives 4, "第4行" and 0.4, row 5 ends in a null.
    void fill(qint64 first, qint64 count, ResultRows &block) const override
    {
        firsts << first;
        for (qint64 r = first; r < first + count; ++r) {
            block.integer(r).text(m_texts[size_t(r)]);
            r % 3 == 2 ? block.null() : block.tenths(r);
        }
    }

  private:
    qint64 m_rows;
    std::vector<std::string> m_texts;
};

} // namespace

// Rows computed a block at a time arrive whole and in order, each block
// filled once, the last one short.
TEST(Store, BlockedRowsAreWrittenWholeAndInOrder)
{
    TempStore store;
    Database &db = store.db();
    ASSERT_TRUE(db.exec("CREATE TABLE t(a integer, b varchar(10), c decimal(4,1))").ok());
    // The counts cover no block at all, a single short one, exactly one full block, and two full
    // blocks with a short one after them.
    for (const qint64 rows : {0, 1, 3, 7}) {
        ASSERT_TRUE(db.exec("DELETE FROM t").ok());
        // A new source for each count, so that firsts starts empty. For 0 rows it must stay empty,
        // which means fill is not called at all.
        const CountedBlocks source(rows);
        ASSERT_TRUE(insertRows(db, "t", {"a", "b", "c"}, source).ok());
        QStringList expected;
        QList<qint64> firsts;
        for (qint64 r = 0; r < rows; ++r) {
            expected << QString::fromStdString(std::to_string(r) + "|第" + std::to_string(r) + "行|" +
                                               (r % 3 == 2 ? "-" : QString::number(double(r) / 10).toStdString()));
            if (r % 3 == 0)
                firsts << r;
        }
        EXPECT_EQ(columnTexts(db, "SELECT a || '|' || b || '|' || coalesce(c, '-') FROM t ORDER BY rowid"), expected)
            << rows;
        EXPECT_EQ(source.firsts, firsts) << rows;
    }
}

// Rows written on another core into memory arrive as if written here, in one
// transaction of the caller's; a refused value is reported before anything
// is copied, and rows no one copies are let go.
TEST(Store, RowsWrittenAsideArriveAsIfWrittenHere)
{
    TempStore store;
    Database &db = store.db();
    const TableLayout layout = TableLayout::parse("t", "a integer,b varchar(10),c decimal(4,1)");
    ASSERT_TRUE(db.exec(layout.createSql()).ok());
    const CountedBlocks source(7);
    // The source is declared before the aside table and so outlives it, including any writing
    // still under way. The calls then keep an order: attach before the caller's transaction,
    // copyInto inside it, detach once it is committed.
    AsideTable aside(layout, quoteIdentifiers(layout.columnNames()), source, RowChecks::ByEngine);
    ASSERT_TRUE(aside.attach(db).ok());
    {
        Transaction tx(db);
        ASSERT_TRUE(aside.copyInto(db).ok());
        ASSERT_TRUE(tx.commit().ok());
    }
    ASSERT_TRUE(aside.detach(db).ok());
    EXPECT_EQ(columnTexts(db, "SELECT a || '|' || b || '|' || coalesce(c, '-') FROM t ORDER BY rowid"),
              (QStringList{"0|第0行|0", "1|第1行|0.1", "2|第2行|-", "3|第3行|0.3", "4|第4行|0.4", "5|第5行|-",
                           "6|第6行|0.6"}));
    // After the detach the connection must list its own database alone; a leftover entry would
    // mean the memory table is still attached.
    EXPECT_EQ(columnTexts(db, "SELECT name FROM pragma_database_list ORDER BY seq"), (QStringList{"main"}));

    // "第0行" is three characters: the table that holds two refuses it.
    const TableLayout narrow = TableLayout::parse("n", "a integer,b varchar(2),c decimal(4,1)");
    ASSERT_TRUE(db.exec(narrow.createSql()).ok());
    AsideTable refused(narrow, quoteIdentifiers(narrow.columnNames()), source, RowChecks::ByEngine);
    // The engine's checks run where the rows are written, so attach is the call that brings back
    // the refusal, with the column's name in its text. A copyInto after that must fail too, not
    // copy the rows that did pass, and n stays empty.
    const Status attached = refused.attach(db);
    EXPECT_FALSE(attached.ok());
    EXPECT_TRUE(attached.message().contains("b")) << attached.message().toStdString();
    EXPECT_FALSE(refused.copyInto(db).ok());
    EXPECT_EQ(columnTexts(db, "SELECT count(*) FROM n"), QStringList{"0"});

    {
        const CountedBlocks many(200000);
        // Enough rows that writing may well still be going on when the block ends. The aside table
        // is destroyed before many, so its destructor must have finished with the source by the
        // time it returns.
        const AsideTable unused(layout, quoteIdentifiers(layout.columnNames()), many, RowChecks::ByEngine);
    }
    EXPECT_EQ(columnTexts(db, "SELECT count(*) FROM t"), QStringList{"7"});
}

// Every connection understands addresses ("file:…?vfs=memdb") so that memory
// tables can be attached; a file name never reads as one.
TEST(Store, FileNamesNeverReadAsAddresses)
{
    // SQLite reads a name as an address only when it begins with the scheme. Putting "./" in front
    // names the same file but changes the beginning; a path that merely contains "file:" further
    // on needs no change.
    EXPECT_EQ(Database::plainFileName("file:x.dat?vfs=memdb"), "./file:x.dat?vfs=memdb");
    EXPECT_EQ(Database::plainFileName("FILE:x.dat"), "./FILE:x.dat");
    EXPECT_EQ(Database::plainFileName("/data/file:x.dat"), "/data/file:x.dat");
    EXPECT_EQ(Database::plainFileName("data.dat"), "data.dat");
#ifndef _WIN32 // a file name on Windows holds no colon
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    // The name under test is relative, and a prefix of its own would hide the case, so the process
    // moves into the temporary directory for a while and goes back below.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    Status status;
    {
        const auto db =
            Database::open("file:copy.dat?vfs=memdb", QByteArrayLiteral("k"), &status, Database::OpenMode::CreateNew);
        ASSERT_TRUE(db) << status.message().toStdString();
        EXPECT_TRUE(db->exec("CREATE TABLE kept(x)").ok());
    }
    QDir::setCurrent(before);
    // Read as an address, the name would have chosen the memory VFS and left nothing on disk. The
    // inner block has closed the connection by now, so the file's size is final.
    EXPECT_TRUE(QFileInfo(dir.filePath("file:copy.dat?vfs=memdb")).size() > 0);
#endif
}

TEST(Store, PasswordHashesFitTheColumnAndCompareExactly)
{
    const QString h = hashPassword(QStringLiteral("Tovek'1"));
    EXPECT_LE(h.size(), 50);
    EXPECT_TRUE(verifyPassword(QStringLiteral("Tovek'1"), h));
    EXPECT_FALSE(verifyPassword(QStringLiteral("tovek'1"), h));
    // A stored value that is the password itself must not pass: only a hash counts as a match.
    EXPECT_FALSE(verifyPassword(QStringLiteral("Tovek'1"), QStringLiteral("Tovek'1")));
    // Hashing the same password twice gives different texts, so a stored hash can be tested only
    // through verifyPassword, never by hashing again and comparing.
    EXPECT_NE(hashPassword(QStringLiteral("x")), hashPassword(QStringLiteral("x")));
}

TEST(Store, RoundingIsHalfAwayFromZeroInDecimal)
{
    // The cases turn on the decimal text, not the binary value: 2.675 is stored slightly below the
    // half and still gives 2.68, and 0.1 + 0.2, stored as 0.30000000000000004, gives 0.3.
    const struct
    {
        double in;
        int scale;
        double out;
    } cases[] = {
        {0.125, 2, 0.13}, {2.675, 2, 2.68}, {62.5, 0, 63},          {-2.5, 0, -3},       {66.666666, 2, 66.67},
        {127.5, 0, 128},  {102.0, 0, 102},  {1050.005, 2, 1050.01}, {0.1 + 0.2, 1, 0.3},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(roundHalfAwayFromZero(c.in, c.scale), c.out) << c.in;
}

TEST(Store, NoPlainSqliteLibraryInTheProcess)
{
#ifdef _WIN32
    GTEST_SKIP() << "the libraries a process has loaded are listed in /proc on Linux only";
#endif
    // The kernel lists here every file mapped into the process, shared libraries included, so the
    // test relies on SQLCipher being linked as a shared library.
    QFile maps("/proc/self/maps");
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray text = maps.readAll();
    // Both libraries export the same sqlite3_ functions, so with the two loaded a call could end
    // up in the plain one.
    EXPECT_FALSE(text.contains("libsqlite3")) << "libsqlite3 would silently ignore the key";
    EXPECT_TRUE(text.contains("libsqlcipher"));
}

TEST(Cli, InitThenDump)
{
    QTemporaryDir dir;
    CliRun init = runCli(dir.path(), {"init"});
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    CliRun dump = runCli(dir.path(), {"dump", "Kmszb"});
    EXPECT_EQ(dump.exitCode, 0);
    // After init the table has no rows, so the dump is the header line alone, ended by CR LF.
    EXPECT_EQ(dump.out, "科目代码,科目名称,科目满分,优秀分数,及格分数\r\n");
    CliRun yhb = runCli(dir.path(), {"dump", "Yhb"});
    // The one user created by init is dumped with the hashed password, recognised by its p1$
    // prefix, not with the text typed at login.
    EXPECT_TRUE(yhb.out.contains(",admin,p1$")) << yhb.out.toStdString();
    // Table names are matched exactly here too: the lower-case spelling is an unknown table,
    // reported on the error stream with a non-zero exit code.
    CliRun missing = runCli(dir.path(), {"dump", "kmszb"});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_FALSE(missing.err.isEmpty());
}

#if defined(__x86_64__) || defined(__i386__)
// Windows starts each thread but the main one (every QThread) with the x87
// unit at double precision. The engine's own number-to-text conversions, which
// the checks on declared decimals rest on, must not depend on that: a value
// rounded to two decimals passes its column's check on such a thread too.
TEST(Store, TwoDecimalValuesPassTheirCheckOnAThreadWithTheX87AtDoublePrecision)
{
    TempStore store;
    ASSERT_TRUE(store.db().execScript("CREATE TABLE t (v NUMERIC CHECK (v = round(v, 2)))").ok());
    QStringList refused;
    // The x87 control word belongs to the thread, so changing it in a worker leaves the rest of
    // the test run as it was. The main thread does not touch the store or the list until join
    // returns.
    std::thread worker([&] {
        unsigned short control = 0;
        __asm__ volatile("fnstcw %0" : "=m"(control));
        // Bits 8 and 9 hold the precision: they are cleared, then set to binary 10. The usual
        // Linux value 0x37F becomes 0x27F, and the other settings stay.
        control = static_cast<unsigned short>((control & ~0x300) | 0x200); // precision control: 53 bits
        __asm__ volatile("fldcw %0" : : "m"(control));
        for (int hundredths = -300; hundredths <= 300; ++hundredths) {
            const double value = hundredths / 100.0;
            if (!store.db().exec("INSERT INTO t VALUES (?)", {value}).ok())
                refused << QString::number(value);
        }
    });
    worker.join();
    EXPECT_TRUE(refused.isEmpty()) << refused.size() << " refused, first " << refused.value(0).toStdString();
    // From -3.00 to 3.00 in steps of 0.01 makes 601 values; the count shows that the loop really
    // ran and each row arrived.
    EXPECT_EQ(scalar(store.db(), "SELECT count(*) FROM t").toInt(), 601);
}
#endif
