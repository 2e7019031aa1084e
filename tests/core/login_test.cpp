/*
 * Checks the login from the first start of a store to the last permitted attempt, and also which
 * help file gets opened. The fixture starts a login on a fresh store; tests then add rows to Yhb,
 * start again so that the login sees them, choose a name and confirm a password. Results are read
 * in three places: the returned outcome, the user recorded in the session, and the 密码保存 column of
 * Yhb. The order matters, because a chosen name both limits the rows that are searched and decides
 * whether the placeholder counts as a password. The remaining tests cover starts that must fail
 * and the choice between two help files.
 */
#include "TestData.h"

#include "app/Login.h"
#include "store/HelpFile.h"
#include "store/PasswordHash.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// Inserts a user with a hashed password, as the login compares hashes. Without `remember` the flag
// column stays NULL, which differs from the "0" that a login writes. A login that has already
// started needs another start to see the row.
void addUser(Database &db, const QString &id, const QString &name, const QString &password, const QString &type,
             const QVariant &remember = {})
{
    Status s = db.exec(
        QStringLiteral("INSERT INTO Yhb(用户ID, 用户名称, 用户密码, 用户类型, 密码保存) VALUES (?, ?, ?, ?, ?)"),
        {id, name, hashPassword(password), type, remember});
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
}

// Returns the flag of the first row with this name. NULL reads as an empty text, so "never
// written" can be told from "0".
QString rememberFlag(Database &db, const QString &name)
{
    return scalar(db, QStringLiteral("SELECT 密码保存 FROM Yhb WHERE 用户名称 = ? ORDER BY rowid"), {name}).toString();
}

// A started login on a fresh store: Yhb holds the default account.
struct LoginFixture : ::testing::Test
{
    // The store is declared before the login because the login is built on its session; members
    // are also destroyed in reverse order, so the login goes first.
    TempStore store;
    Login login{store.session()};

    // The first start adds the default account; later starts re-read Yhb.
    void SetUp() override { start(); }
    void start()
    {
        // A failure here during SetUp keeps the test body from running. In a call from a test body
        // it leaves only this function.
        Status s = login.start();
        ASSERT_TRUE(s.ok()) << s.message().toStdString();
    }
};

} // namespace

TEST_F(LoginFixture, SeveralUsersShowNoHintEvenWithTheDefaultPasswordLeft)
{
    EXPECT_EQ(login.hint(), QStringLiteral("默认用户名：admin  密码：tovek 你应该修改默认密码。"));
    // The blanks around this name are there on purpose: userNames() below returns it trimmed.
    addUser(store.db(), "2", QStringLiteral(" 张三 "), QStringLiteral("pw"), QStringLiteral("user"));
    // A second login on the same session reads Yhb afresh, while the fixture's login was started
    // before the new row existed.
    Login again(store.session());
    ASSERT_TRUE(again.start().ok());
    EXPECT_TRUE(again.hint().isEmpty());
    EXPECT_EQ(again.userNames(), (QStringList{QStringLiteral("admin"), QStringLiteral("张三")}));
}

TEST_F(LoginFixture, RightPasswordLogsInAndRecordsTheUser)
{
    const Login::Result r = login.confirm(QStringLiteral("admin"), QStringLiteral("tovek"), false);
    EXPECT_EQ(r.outcome, Login::Outcome::LoggedIn);
    EXPECT_EQ(store.session().userName(), QStringLiteral("admin"));
    EXPECT_EQ(store.session().userType(), QStringLiteral("sys"));
    // A login with the box unchecked writes "0"; it does not leave the column NULL.
    EXPECT_EQ(rememberFlag(store.db(), QStringLiteral("admin")), QStringLiteral("0"));
}

TEST_F(LoginFixture, LetterCaseOfNameAndPasswordMatters)
{
    // The first pair spells out its type so that the braced pairs after it can take the same one.
    for (const auto &[name, password] : {std::pair{"Admin", "tovek"}, {"admin", "TOVEK"}, {"ADMIN", "Tovek"}}) {
        EXPECT_EQ(login.confirm(QString::fromUtf8(name), QString::fromUtf8(password), false).outcome,
                  Login::Outcome::Failed)
            << name << " / " << password;
    }
    // Three of the five attempts are used up, so two are left.
    EXPECT_EQ(login.triesLeft(), 2);
    EXPECT_TRUE(store.session().userName().isEmpty());
}

TEST_F(LoginFixture, RememberedPasswordIsStoodForByThePlaceholder)
{
    ASSERT_EQ(login.confirm(QStringLiteral("admin"), QStringLiteral("tovek"), true).outcome, Login::Outcome::LoggedIn);
    EXPECT_EQ(rememberFlag(store.db(), QStringLiteral("admin")), QStringLiteral("1"));

    // A new login on the same store plays the part of the next program start.
    Login next(store.session());
    ASSERT_TRUE(next.start().ok());
    Login::Choice choice;
    // The name has to be chosen before confirming: the choice is what makes the placeholder valid
    // for that name.
    ASSERT_TRUE(next.chooseName(QStringLiteral("admin"), &choice).ok());
    EXPECT_TRUE(choice.remembered);
    EXPECT_EQ(choice.passwordText, Login::rememberedPlaceholder());
    // The placeholder's length is fixed, so it tells nothing about the length of the real
    // password, which has five characters here.
    EXPECT_EQ(choice.passwordText.size(), 8);
    // The stored value is a hash, never the password itself.
    EXPECT_NE(choice.passwordText, QStringLiteral("tovek"));

    // Clears the user left by the first login, so the type checked below can only come from the
    // second one.
    store.session().setUser({}, {});
    EXPECT_EQ(next.confirm(QStringLiteral("admin"), choice.passwordText, true).outcome, Login::Outcome::LoggedIn);
    EXPECT_EQ(store.session().userType(), QStringLiteral("sys"));
}

TEST_F(LoginFixture, PlaceholderStandsOnlyUntouchedAndForTheChosenName)
{
    // The flag is put straight into the row here, so no earlier login as bob is needed.
    addUser(store.db(), "2", QStringLiteral("bob"), QStringLiteral("secret"), QStringLiteral("user"), "1");
    start();
    Login::Choice choice;
    ASSERT_TRUE(login.chooseName(QStringLiteral("bob"), &choice).ok());
    ASSERT_TRUE(choice.remembered);

    // Another name with the placeholder: checked as a typed password, fails.
    EXPECT_EQ(login.confirm(QStringLiteral("admin"), choice.passwordText, false).outcome, Login::Outcome::Failed);

    // Choosing bob again sets up the placeholder anew, so the failure below comes from
    // passwordEdited() alone and not from the attempt before it.
    ASSERT_TRUE(login.chooseName(QStringLiteral("bob"), &choice).ok());
    login.passwordEdited(); // the user typed into the box, then typed the same characters back
    EXPECT_EQ(login.confirm(QStringLiteral("bob"), choice.passwordText, true).outcome, Login::Outcome::Failed);

    // A name without the flag fills nothing.
    ASSERT_TRUE(login.chooseName(QStringLiteral("admin"), &choice).ok());
    EXPECT_FALSE(choice.remembered);
    EXPECT_TRUE(choice.passwordText.isEmpty());
}

// The flag follows the box on each counted attempt, whether the password was right or not. It
// refers to the stored password and not to the mistyped one, so the placeholder logs in
// afterwards, and doing so with the box unchecked sets the flag back to "0".
TEST_F(LoginFixture, FailedAttemptWithRememberCheckedStillSetsTheFlag)
{
    EXPECT_EQ(login.confirm(QStringLiteral("admin"), QStringLiteral("wrong"), true).outcome, Login::Outcome::Failed);
    EXPECT_EQ(rememberFlag(store.db(), QStringLiteral("admin")), QStringLiteral("1"));

    Login::Choice choice;
    ASSERT_TRUE(login.chooseName(QStringLiteral("admin"), &choice).ok());
    EXPECT_TRUE(choice.remembered);
    EXPECT_EQ(login.confirm(QStringLiteral("admin"), choice.passwordText, false).outcome, Login::Outcome::LoggedIn);
    EXPECT_EQ(rememberFlag(store.db(), QStringLiteral("admin")), QStringLiteral("0"));
}

TEST_F(LoginFixture, ChosenNameRestrictsTheSearchedRows)
{
    addUser(store.db(), "2", QStringLiteral("bob"), QStringLiteral("secret"), QStringLiteral("user"));
    start();
    Login::Choice choice;
    ASSERT_TRUE(login.chooseName(QStringLiteral("admin"), &choice).ok());
    // Name and password belong together, yet the attempt fails because admin is the chosen name.
    // The failure does not undo the choice, as the next line shows.
    EXPECT_EQ(login.confirm(QStringLiteral("bob"), QStringLiteral("secret"), false).outcome, Login::Outcome::Failed);
    EXPECT_EQ(login.confirm(QStringLiteral("admin"), QStringLiteral("tovek"), false).outcome, Login::Outcome::LoggedIn);
}

TEST_F(LoginFixture, FiveFailuresThenTheNextPressEnds)
{
    // i is the number of tries left after each failure, from 4 down to 0.
    for (int i = 4; i >= 0; --i) {
        const Login::Result r = login.confirm(QStringLiteral("admin"), QStringLiteral("x"), false);
        EXPECT_EQ(r.outcome, Login::Outcome::Failed);
        EXPECT_EQ(r.message, QStringLiteral("用户名或密码错！"));
        EXPECT_EQ(login.triesLeftText(), QString::number(i) + QStringLiteral("次！"));
    }
    // Even the right password is not looked at any more.
    EXPECT_EQ(login.confirm(QStringLiteral("admin"), QStringLiteral("tovek"), false).outcome,
              Login::Outcome::Exhausted);
    EXPECT_TRUE(store.session().userName().isEmpty());
}

TEST_F(LoginFixture, EmptyOrOverlongInputIsRefusedWithoutCountingOrWriting)
{
    // The box is checked in each case, so a write would show in the flag, which must stay empty.
    // Length is counted in characters, not bytes: seven Chinese characters are refused, while six,
    // which take 18 bytes in UTF-8, go on to the password check.
    const struct
    {
        const char *name;
        const char *password;
        Login::Outcome outcome;
        const char *message;
    } cases[] = {
        {"", "tovek", Login::Outcome::Empty, "用户名或密码不能为空！"},
        {"admin", "", Login::Outcome::Empty, "用户名或密码不能为空！"},
        {"administ", "tovek", Login::Outcome::NameTooLong, "用户名不能超过6个字符！"},
        {"七个汉字的名字", "tovek", Login::Outcome::NameTooLong, "用户名不能超过6个字符！"},
    };
    for (const auto &c : cases) {
        const Login::Result r = login.confirm(QString::fromUtf8(c.name), QString::fromUtf8(c.password), true);
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.name;
    }
    EXPECT_EQ(login.triesLeft(), Login::MaxAttempts);
    EXPECT_TRUE(rememberFlag(store.db(), QStringLiteral("admin")).isEmpty());
    // Six characters is the column's width and still a name.
    EXPECT_EQ(login.confirm(QStringLiteral("六个汉字名字"), QStringLiteral("x"), false).outcome,
              Login::Outcome::Failed);
}

TEST_F(LoginFixture, QuotesInNameOrPasswordAreJustCharacters)
{
    addUser(store.db(), "2", QStringLiteral("o'k"), QStringLiteral("it's"), QStringLiteral("admin"));
    start();
    // The snapshot leaves out the flag column, because attempts may change it; names, hashes and
    // types must stay as they are.
    const QString before =
        columnTexts(store.db(),
                    QStringLiteral("SELECT 用户名称 || '|' || 用户密码 || '|' || 用户类型 FROM Yhb ORDER BY rowid"))
            .join('\n');

    // These names have at most six characters, so they reach the search for the user instead of
    // being refused for their length.
    for (const char *name : {"'OR'1", "x'--", "'"}) {
        EXPECT_EQ(login.confirm(QString::fromUtf8(name), QStringLiteral("' OR '1'='1"), true).outcome,
                  Login::Outcome::Failed);
    }
    Login::Choice choice;
    // Choosing an unknown name is no error. It matches no row, so the right password for admin
    // fails two lines below.
    ASSERT_TRUE(login.chooseName(QStringLiteral("' OR '1'='1"), &choice).ok());
    EXPECT_FALSE(choice.remembered);
    EXPECT_EQ(login.confirm(QStringLiteral("admin"), QStringLiteral("tovek"), false).outcome, Login::Outcome::Failed);

    // Four attempts have failed by now, which leaves one of the five for this login.
    ASSERT_TRUE(login.chooseName(QStringLiteral("o'k"), &choice).ok());
    EXPECT_EQ(login.confirm(QStringLiteral("o'k"), QStringLiteral("it's"), true).outcome, Login::Outcome::LoggedIn);
    EXPECT_EQ(store.session().userName(), QStringLiteral("o'k"));
    EXPECT_EQ(store.session().userType(), QStringLiteral("admin"));

    const QString after =
        columnTexts(store.db(),
                    QStringLiteral("SELECT 用户名称 || '|' || 用户密码 || '|' || 用户类型 FROM Yhb ORDER BY rowid"))
            .join('\n');
    EXPECT_EQ(after, before);
    // admin has "0" because its failed attempt had the box unchecked, and o'k has "1" from its
    // login. coalesce would show a flag that was never written as "-".
    EXPECT_EQ(columnTexts(store.db(), QStringLiteral("SELECT coalesce(密码保存, '-') FROM Yhb ORDER BY rowid")),
              (QStringList{"0", "1"}));
}

TEST(LoginStart, DataFolderThatCannotBeMadeIsReported)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The data folder would have to lie below a regular file, so it cannot be created.
    Session session(dir.filePath(QStringLiteral("file/data")));
    Login login(session);
    const Status s = login.start();
    ASSERT_FALSE(s.ok());
    EXPECT_TRUE(s.message().contains(QStringLiteral("无法建立"))) << s.message().toStdString();
    EXPECT_FALSE(session.isOpen());
}

TEST(LoginStart, DataFileThatIsNoDatabaseIsReported)
{
    QTemporaryDir dir;
    QFile junk(dir.filePath(QStringLiteral("data.dat")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    // Closing flushes the bytes, so the login meets the whole 4096-byte file.
    junk.close();
    Session session(dir.path());
    Login login(session);
    const Status s = login.start();
    ASSERT_FALSE(s.ok());
    EXPECT_FALSE(s.message().isEmpty());
    // The file is left as it was.
    EXPECT_EQ(QFileInfo(junk.fileName()).size(), 4096);
}

TEST(HelpFile, ChmInTheDataFolderComesFirstThenTheShippedGuide)
{
    QTemporaryDir data;
    QTemporaryDir program;
    // Makes an empty file; the choice between the help files depends on their existence, not their
    // content.
    auto touch = [](const QString &path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    EXPECT_TRUE(helpFileToOpen(data.path(), program.path()).isEmpty());
    touch(program.filePath(QStringLiteral("help.html")));
    EXPECT_EQ(helpFileToOpen(data.path(), program.path()), program.filePath(QStringLiteral("help.html")));
    // Both files exist from here on, so the result shows which one wins and not merely which one
    // is there.
    touch(data.filePath(QStringLiteral("help.chm")));
    EXPECT_EQ(helpFileToOpen(data.path(), program.path()), data.filePath(QStringLiteral("help.chm")));
}
