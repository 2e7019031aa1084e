/*
 * Runs database backup, restore, compaction and reinitialisation through the main window's menu
 * actions, then checks both the dialogs that appeared and the files on disk. A test queues its
 * file choice and any answer in ScriptedDialogs before it triggers an item, and afterwards reads
 * the recorded requests and messages. The window and the tests' own SQL share one session, so a
 * test can change the live data behind the window and see what survives. File hashes taken before
 * and after show that a cancelled or refused action left the bytes alone.
 */
#include "TestData.h"
#include "gui/ScriptedDialogs.h"

#include "app/gui/MainWindow.h"
#include "store/BaseSchema.h"
#include "store/Maintenance.h"
#include "store/PasswordHash.h"
#include "ui/Windows.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;
using Answer = DialogService::Answer;
using Icon = DialogService::Icon;

namespace {

// An unreadable file gives an empty array, while an empty file gives a 32-byte digest, so a
// vanished file never matches a hash taken while it existed.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class MaintenanceWindowsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(db().exec("INSERT INTO Yhb(用户ID, 用户名称, 用户密码, 用户类型) VALUES ('1', 'admin', ?, 'sys')",
                              {hashPassword("tovek")})
                        .ok());
        // The session gets its user before the MainWindow is built, so the window starts with the
        // rights of type sys, which the restore and Reset items need.
        store.session().setUser("admin", "sys");
        main = std::make_unique<MainWindow>(ctx);
    }
    void TearDown() override
    {
        windows::closeAllTracked();
        // Deferred deletes normally wait for an event loop, and none runs between tests. Sending
        // them here destroys windows queued with deleteLater while the store and the dialogs they
        // may use still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Database &db() { return store.session().db(); }
    QString live() { return store.session().databasePath(); }
    // The handler runs inside trigger(), so file choices and answers have to be queued before this
    // call, and results can be read right after it.
    void menu(const char *item) { main->menuItem(QString::fromLatin1(item))->trigger(); }
    QStringList userNames() { return columnTexts(db(), "SELECT 用户名称 FROM Yhb ORDER BY rowid"); }

    // ASSERT_LT leaves only this helper when the message is missing. That avoids reading past the
    // end of the list, but the calling test carries on.
    void expectShown(int index, const QString &text, Icon icon, const QString &title)
    {
        ASSERT_LT(index, dialogs.messages.size());
        const DialogService::Message &m = dialogs.messages[index].message;
        EXPECT_EQ(m.text, text);
        EXPECT_EQ(m.icon, icon);
        EXPECT_EQ(m.title, title);
    }

    TempStore store;
    ScriptedDialogs dialogs;
    // Holds pointers to the two members above, so they must be declared first. Members are
    // destroyed in reverse order, which also ends the main window before the context it was given.
    AppContext ctx{&store.session(), &dialogs};
    std::unique_ptr<MainWindow> main;
    QTemporaryDir elsewhere;
};

} // namespace

TEST_F(MaintenanceWindowsTest, BackupAsksBeforeReplacingAnExistingFileAndReplacesOnYes)
{
    const QString target = elsewhere.path() + "/备份.dat";
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an old backup");
    old.close();

    // No answer is queued, so the overwrite question counts as No and the hash below must still be
    // that of the old text.
    dialogs.chooseFile(target);
    menu("copymdb");
    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    EXPECT_EQ(dialogs.fileRequests[0].title, "请选择源文件保存的位置和输入文件名！");
    EXPECT_EQ(dialogs.fileRequests[0].fileName, "data.dat");
    EXPECT_EQ(dialogs.fileRequests[0].filter, "(data)*.dat|*.dat");
    ASSERT_EQ(dialogs.messages.size(), 1);
    expectShown(0, QDir::toNativeSeparators(target) + "  文件已经存在，要覆盖此文件吗?", Icon::Question, "温馨提示");
    EXPECT_EQ(dialogs.messages[0].message.buttons, DialogService::Buttons::YesNo);
    EXPECT_EQ(fileHash(target), QCryptographicHash::hash("an old backup", QCryptographicHash::Sha256));

    dialogs.clear();
    dialogs.chooseFile(target);
    dialogs.answer(Answer::Yes);
    menu("copymdb");
    ASSERT_EQ(dialogs.messages.size(), 2);
    // Index 0 is the overwrite question answered with Yes; the success message follows it at index
    // 1.
    expectShown(1, "数据库备份成功！", Icon::Information, "提示！");
    // The target held plain text until now, so passing this check proves that the content was
    // really replaced.
    EXPECT_TRUE(checkSystemDatabase(target, "quorvida").ok());
    EXPECT_TRUE(store.session().isOpen());

    // A new file is written without a question.
    dialogs.clear();
    dialogs.chooseFile(elsewhere.path() + "/new.dat");
    menu("copymdb");
    ASSERT_EQ(dialogs.messages.size(), 1);
    expectShown(0, "数据库备份成功！", Icon::Information, "提示！");

    // The live file itself is refused before any question.
    dialogs.clear();
    const QByteArray before = fileHash(live());
    dialogs.chooseFile(live());
    menu("copymdb");
    // The live file exists, yet the single message is a warning and not a question, so the refusal
    // comes before the overwrite check.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.last().icon, Icon::Warning);
    EXPECT_TRUE(dialogs.last().text.contains("正在使用的数据库文件")) << dialogs.last().text.toStdString();
    EXPECT_EQ(fileHash(live()), before);
}

TEST_F(MaintenanceWindowsTest, CancelInAnyDialogChangesNothing)
{
    const QString existing = elsewhere.path() + "/existing.dat";
    ASSERT_TRUE(QFile::copy(live(), existing));
    const QByteArray liveBefore = fileHash(live());
    const QByteArray existingBefore = fileHash(existing);

    // Each row is one way to back out. For example {"ysmdb", existing, true} picks a file that
    // exists, gets one YesNo question and leaves it unanswered, which counts as No. Restore
    // appears only with a cancelled file dialog because it asks nothing after a file is chosen.
    const struct
    {
        const char *item;
        QString file; // "" = cancel in the file dialog
        bool asks;    // an overwrite question follows, answered No
    } cases[] = {
        {"copymdb", "", false},      {"bakcopymdb", "", false}, {"ysmdb", "", false},
        {"copymdb", existing, true}, {"ysmdb", existing, true}, {"Reset", "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        dialogs.clear();
        // Reset starts with its question and shows no file dialog, so no choice is queued for it.
        if (QLatin1String(c.item) != QLatin1String("Reset"))
            dialogs.chooseFile(c.file);
        menu(c.item);
        EXPECT_EQ(dialogs.messages.size(), c.asks ? 1 : 0);
        if (c.asks) {
            EXPECT_EQ(dialogs.last().buttons, DialogService::Buttons::YesNo);
        }
        EXPECT_EQ(fileHash(live()), liveBefore);
        EXPECT_EQ(fileHash(existing), existingBefore);
        ASSERT_TRUE(store.session().isOpen());
        // Running a query shows that the connection still works, which isOpen() alone would not
        // prove.
        EXPECT_EQ(userNames(), QStringList{"admin"});
    }
    // The dialogs still hold the message of the last case, so Reset has to stay at the end of the
    // table.
    expectShown(0, "  这样会清空系统内所有录入的数据！你确定初始化系统吗？", Icon::Question, "温馨提示");
}

TEST_F(MaintenanceWindowsTest, RestoreBringsBackTheBackupAndOpenWindowsReload)
{
    const QString backup = elsewhere.path() + "/backup.dat";
    dialogs.chooseFile(backup);
    menu("copymdb");
    // Both changes are made after the backup, so a correct restore has to undo them: one extra
    // user and one extra table.
    ASSERT_TRUE(db().exec("INSERT INTO Yhb(用户名称) VALUES ('后来')").ok());
    ASSERT_TRUE(db().exec("CREATE TABLE Fszb(考号 varchar(10))").ok());

    main->menuItem("usersetup")->trigger();
    QWidget *form5 = windows::findOpen("Form5");
    ASSERT_TRUE(form5);
    // This pointer is used again after the restore, so the window must refill the same model and
    // not set a new one.
    QAbstractItemModel *grid = form5->findChild<QTableView *>("DataGrid1")->model();
    EXPECT_EQ(grid->rowCount(), 2);

    dialogs.clear();
    dialogs.chooseFile(backup);
    menu("bakcopymdb");
    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    EXPECT_EQ(dialogs.fileRequests[0].title, "请选择源文件！");
    EXPECT_EQ(dialogs.fileRequests[0].fileName, "data.dat");
    EXPECT_EQ(dialogs.fileRequests[0].filter, "(data)*.dat|*.dat");
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The restore first saves the current database in the data folder, and the message has to name
    // that path in native form.
    const QString safety = store.dir() + "/" + restoreSafetyCopyName();
    expectShown(0,
                DialogService::joinLines(
                    {"数据库恢复成功！", "还原前的数据库已另存为“" + QDir::toNativeSeparators(safety) + "”。"}),
                Icon::Information, "提示！");

    ASSERT_TRUE(store.session().isOpen());
    EXPECT_EQ(userNames(), QStringList{"admin"});
    EXPECT_FALSE(db().tableExists("Fszb"));
    EXPECT_EQ(grid->rowCount(), 1); // the user window read the restored rows
    EXPECT_TRUE(checkSystemDatabase(safety, "quorvida").ok());
}

TEST_F(MaintenanceWindowsTest, RestoreRefusesFilesThatAreNotThisSystemsDatabase)
{
    const QString dir = elsewhere.path();
    QFile text(dir + "/text.dat");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("名字,分数\n张三,90\n");
    text.close();
    // The three files fail for different reasons: text.dat is no database, otherkey.dat has the
    // right tables under a different key, and otherprogram.dat opens with the right key but lacks
    // the base tables.
    ASSERT_TRUE(createDatabase(dir + "/otherkey.dat", "another key").ok());
    {
        Status s;
        auto other = Database::open(dir + "/otherkey.dat", "another key", &s);
        ASSERT_TRUE(createBaseTables(*other).ok());
    }
    ASSERT_TRUE(createDatabase(dir + "/otherprogram.dat", "quorvida").ok());
    {
        Status s;
        auto other = Database::open(dir + "/otherprogram.dat", "quorvida", &s);
        ASSERT_TRUE(other->exec("CREATE TABLE customers(name text)").ok());
    }

    const QByteArray before = fileHash(live());
    for (const char *file : {"text.dat", "otherkey.dat", "otherprogram.dat"}) {
        SCOPED_TRACE(file);
        dialogs.clear();
        dialogs.chooseFile(dir + "/" + file);
        menu("bakcopymdb");
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.last().title, "提示！");
        EXPECT_EQ(dialogs.last().icon, Icon::Warning);
        EXPECT_TRUE(dialogs.last().text.contains("不是本系统的数据库文件")) << dialogs.last().text.toStdString();
        EXPECT_TRUE(dialogs.last().text.endsWith("数据库没有还原，原来的数据没有改动。"));
        EXPECT_EQ(fileHash(live()), before);
        ASSERT_TRUE(store.session().isOpen());
        EXPECT_EQ(userNames(), QStringList{"admin"});
    }
}

TEST_F(MaintenanceWindowsTest, CompactedCopyIsSmallerOpensWithTheKeyAndRestores)
{
    ASSERT_TRUE(db().exec("CREATE TABLE Fszb(考号 varchar(10), 备注 text)").ok());
    {
        // One transaction around the 8000 inserts avoids a separate commit for each row.
        Transaction tx(db());
        // Enough rows for many more pages than the tables' own first pages.
        for (int i = 0; i < 8000; ++i)
            ASSERT_TRUE(db().exec("INSERT INTO Fszb VALUES (?, ?)", {i, QString(300, QChar('y'))}).ok());
        ASSERT_TRUE(tx.commit().ok());
    }
    // The column has text affinity, so the bound number 42 is stored as '42' and its row alone
    // survives. The other 7999 rows leave free pages behind, which is the space compaction can
    // drop.
    ASSERT_TRUE(db().exec("DELETE FROM Fszb WHERE 考号 <> '42'").ok());
    const QByteArray liveBefore = fileHash(live());
    const qint64 liveSize = QFileInfo(live()).size();

    const QString copy = elsewhere.path() + "/Data.dat";
    dialogs.chooseFile(copy);
    menu("ysmdb");
    ASSERT_EQ(dialogs.fileRequests.size(), 1);
    EXPECT_EQ(dialogs.fileRequests[0].title, "请选择要保存数据库文件的位置！");
    EXPECT_EQ(dialogs.fileRequests[0].fileName, "Data.dat");
    EXPECT_EQ(dialogs.fileRequests[0].filter, "(data)*.dat|*.dat");
    ASSERT_EQ(dialogs.messages.size(), 1);
    expectShown(0, "数据库压缩成功！", Icon::Information, "提示！");
    // The rows took about 8000 * 300 = 2.4 million characters and one is left, so a quarter of the
    // live size is a generous limit.
    EXPECT_LT(QFileInfo(copy).size(), liveSize / 4);
    EXPECT_EQ(fileHash(live()), liveBefore);
    Status s;
    EXPECT_TRUE(Database::open(copy, "quorvida", &s)) << s.message().toStdString();

    // With the table dropped from the live database, the row found at the end can only come from
    // the restored copy.
    ASSERT_TRUE(db().exec("DROP TABLE Fszb").ok());
    dialogs.clear();
    dialogs.chooseFile(copy);
    menu("bakcopymdb");
    EXPECT_TRUE(dialogs.last().text.startsWith("数据库恢复成功！"));
    EXPECT_EQ(columnTexts(db(), "SELECT 考号 FROM Fszb"), QStringList{"42"});
}

TEST_F(MaintenanceWindowsTest, AfterReinitialisationTheUserListIsEmptyAndTheUserGoesOnWorking)
{
    ASSERT_TRUE(db().exec("CREATE TABLE Fszb(考号 varchar(10))").ok());
    dialogs.answer(Answer::Yes);
    menu("Reset");
    ASSERT_EQ(dialogs.messages.size(), 2);
    expectShown(1, "系统初始化完成！", Icon::Information, "提示！");
    ASSERT_TRUE(store.session().isOpen());
    EXPECT_EQ(db().tableNames(), baseTableNames());
    EXPECT_TRUE(userNames().isEmpty());
    // The session keeps its user although the matching row is gone, so the rights stay and Reset
    // remains enabled.
    EXPECT_EQ(store.session().userName(), "admin");
    EXPECT_EQ(store.session().userType(), "sys");
    EXPECT_TRUE(main->menuItem("Reset")->isEnabled());

    // The password window has no user to change; user management starts empty
    // and takes a new user.
    dialogs.clear();
    main->menuItem("editpass")->trigger();
    EXPECT_EQ(dialogs.last().text, "目前还没有任何用户，请到用户管理中添加用户！");
    main->menuItem("usersetup")->trigger();
    QWidget *form5 = windows::findOpen("Form5");
    ASSERT_TRUE(form5);
    // With no users listed there is nothing to delete, so the button has to be off until one is
    // added.
    EXPECT_FALSE(form5->findChild<QPushButton *>("comddeluser")->isEnabled());
    form5->findChild<QLineEdit *>("txtusername")->setText("admin");
    form5->findChild<QLineEdit *>("txtuserpass")->setText("new");
    form5->findChild<QComboBox *>("Combusertype")->setCurrentText("sys");
    form5->findChild<QPushButton *>("comdadduser")->click();
    EXPECT_EQ(userNames(), QStringList{"admin"});
}
