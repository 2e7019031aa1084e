/*
 * Tests the login window from a typed or chosen user name to the opened main window, on a data
 * folder made for the one test. Usually open() builds and shows the window, type() or choose()
 * fills it in and confirm() presses the login button. The outcome is read from the recorded
 * dialogs, the labels, the user table Yhb and the search for a visible main window. Users that a
 * test needs go into Yhb before open(), so that load() finds them.
 */
#include "TestData.h"
#include "gui/ScriptedDialogs.h"

#include "app/gui/LoginWindow.h"
#include "exchange/OfficeVersion.h"
#include "store/PasswordHash.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// Looks at visible windows only, since a closed one can still exist as an object. Null means that
// no login has succeeded, which several tests expect.
QWidget *openMainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("form1") && w->isVisible())
            return w;
    }
    return nullptr;
}

// Types any text the way a keyboard would (QTest only knows ASCII keys).
void typeInto(QWidget *widget, const QString &text)
{
    // Key code 0 with a text makes the field insert the text itself. sendEvent delivers at once,
    // so the field is up to date when the loop ends.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
    }
}

// A login window on a data folder, shown as the program shows it.
class LoginWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        setOfficeVersionProbe([]() -> std::optional<QString> { return std::nullopt; });
    }

    void TearDown() override
    {
        // The pointer is null when the window is already gone, and deleting null does nothing. The
        // main windows follow, so that the next test's search does not find one left over.
        delete window;
        // Deleting a main window deletes the windows it owns, which the list
        // still holds: each is looked at only while it lives.
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (const QPointer<QWidget> &w : QList<QPointer<QWidget>>(windows.begin(), windows.end())) {
            if (w && w->objectName() == QLatin1String("form1"))
                delete w.data();
        }
    }

    // Starts afresh: the last window and its recorded messages go first, so a test counts messages
    // from this call on. The window is shown only after load() has succeeded.
    void open(Session &session)
    {
        delete window;
        dialogs.clear();
        window = new LoginWindow(AppContext{&session, &dialogs});
        ASSERT_TRUE(window->load());
        window->show();
    }

    // Reports a missing widget by name but still returns null, because the ASSERT macros cannot be
    // used in a function that returns a value.
    template <typename T> T *child(const char *name) const
    {
        T *w = window->findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QComboBox *names() const { return child<QComboBox>("Combusername"); }
    QLineEdit *password() const { return child<QLineEdit>("txtPassword"); }
    QCheckBox *remember() const { return child<QCheckBox>("Check1"); }
    QLabel *label(const char *name) const { return child<QLabel>(name); }

    // Sets the name as text, without the activated signal that choose() sends, so this is no
    // choice from the list. The password arrives as key presses, which the field treats as edits
    // by the user. The check box is set last, so rememberIt holds whatever was in the box before.
    void type(const QString &name, const QString &pass, bool rememberIt = false)
    {
        names()->setEditText(name);
        password()->clear();
        typeInto(password(), pass);
        remember()->setChecked(rememberIt);
    }
    // Qt emits activated for a user's choice but not for setCurrentIndex, so the signal is sent by
    // hand. It goes out even when the name was already the current one.
    void choose(const QString &name)
    {
        const int index = names()->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        names()->setCurrentIndex(index);
        Q_EMIT names()->activated(index);
    }
    void confirm() { QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton); }

    ScriptedDialogs dialogs;
    QPointer<LoginWindow> window;
};

} // namespace

TEST_F(LoginWindowTest, FirstStartCreatesTheStoreAndShowsTheHint)
{
    QTemporaryDir dir;
    Session session(dir.path());
    open(session);

    // The folder was empty, so load() made this file. It also provides the user admin, which the
    // list offers below without preselecting it.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("data.dat"))));
    EXPECT_EQ(window->objectName(), QStringLiteral("Form0"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("用户登陆"));
    EXPECT_TRUE(label("Label2")->isVisible());
    EXPECT_EQ(label("Label2")->text(), QStringLiteral("默认用户名：admin  密码：tovek 你应该修改默认密码。"));
    // The text is in place from the start, but the label stays hidden until an attempt has failed.
    EXPECT_FALSE(label("Label3")->isVisible());
    EXPECT_EQ(label("Label3")->text(), QStringLiteral("您的尝试机会还有"));
    EXPECT_EQ(label("Label5")->text(), QStringLiteral("用户名："));
    EXPECT_EQ(label("Label6")->text(), QStringLiteral("密  码："));
    EXPECT_EQ(names()->count(), 1);
    EXPECT_EQ(names()->itemText(0), QStringLiteral("admin"));
    EXPECT_TRUE(names()->currentText().isEmpty());
    EXPECT_EQ(password()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(remember()->isChecked());
    EXPECT_EQ(remember()->text(), QStringLiteral("记住密码"));
    EXPECT_EQ(child<QPushButton>("Command1")->text(), QStringLiteral("确 定"));
    EXPECT_EQ(child<QPushButton>("Command2")->text(), QStringLiteral("退 出"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(LoginWindowTest, LoginOpensTheMainWindowAndRememberedPasswordFillsIn)
{
    TempStore store;
    open(store.session());
    // No user row is inserted in this test: the login uses the default admin. Ticking the box here
    // is what lets the second window fill in the password.
    type(QStringLiteral("admin"), QStringLiteral("tovek"), true);
    QTest::keyClick(password(), Qt::Key_Return); // Enter acts as "确 定"
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_FALSE(window->isVisible());
    QWidget *main = openMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Tessarin V3.0  当前用户：admin  你的权限是：sys"));
    // Removed now so that the search at the end can find only the window of the second login.
    delete main;

    open(store.session());
    // A remembered password is not filled in until its user is chosen.
    EXPECT_TRUE(password()->text().isEmpty());
    choose(QStringLiteral("admin"));
    EXPECT_TRUE(remember()->isChecked());
    // Eight characters appear although the password has five, so the field holds a placeholder.
    // Confirming it unedited logs in.
    EXPECT_EQ(password()->text().size(), 8);
    confirm();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_NE(openMainWindow(), nullptr);
}

TEST_F(LoginWindowTest, EditedPlaceholderNoLongerStandsForThePassword)
{
    TempStore store;
    // After the first value come the name, the password hash, the rights and the remember flag
    // 密码保存. With the flag at 1, choosing the name fills in the placeholder.
    ASSERT_TRUE(store.db()
                    .exec(QStringLiteral("INSERT INTO Yhb VALUES ('1', 'admin', ?, 'sys', '1')"),
                          {hashPassword(QStringLiteral("tovek"))})
                    .ok());
    open(store.session());
    choose(QStringLiteral("admin"));
    const QString placeholder = password()->text();
    // Removing the last character and typing it again gives the same text, yet the login fails.
    // What counts is that the field is untouched, not which characters it holds.
    QTest::keyClick(password(), Qt::Key_Backspace);
    typeInto(password(), placeholder.right(1));
    EXPECT_EQ(password()->text(), placeholder);
    confirm();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("用户名或密码错！"));
    EXPECT_EQ(openMainWindow(), nullptr);
}

TEST_F(LoginWindowTest, FailedAttemptCountsDownAndSetsTheRememberFlag)
{
    TempStore store;
    ASSERT_TRUE(store.db()
                    .exec(QStringLiteral("INSERT INTO Yhb VALUES ('1', 'admin', ?, 'sys', NULL)"),
                          {hashPassword(QStringLiteral("tovek"))})
                    .ok());
    open(store.session());
    type(QStringLiteral("admin"), QStringLiteral("wrong"), true);
    confirm();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("用户名或密码错！"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("对不起！"));
    EXPECT_EQ(dialogs.last().icon, DialogService::Icon::Information);
    EXPECT_TRUE(password()->text().isEmpty());
    EXPECT_TRUE(label("Label3")->isVisible());
    // Five chances less this one.
    EXPECT_EQ(label("Label4")->text(), QStringLiteral("4次！"));
    // The flag goes from NULL to 1 although the login failed: the check box is stored with the
    // attempt, not with its success.
    EXPECT_EQ(scalar(store.db(), QStringLiteral("SELECT 密码保存 FROM Yhb")).toString(), QStringLiteral("1"));

    // Choosing the name now fills the password in.
    choose(QStringLiteral("admin"));
    EXPECT_TRUE(remember()->isChecked());
    EXPECT_FALSE(password()->text().isEmpty());
}

TEST_F(LoginWindowTest, ChosenNameThenAnotherUsersNameFails)
{
    TempStore store;
    ASSERT_TRUE(store.db()
                    .exec(QStringLiteral("INSERT INTO Yhb VALUES ('1', 'admin', ?, 'sys', '0'), "
                                         "('2', 'bob', ?, 'user', '0')"),
                          {hashPassword(QStringLiteral("tovek")), hashPassword(QStringLiteral("pw"))})
                    .ok());
    open(store.session());
    choose(QStringLiteral("admin"));
    EXPECT_FALSE(remember()->isChecked());
    // The password is the right one for bob. The login still fails because admin was chosen from
    // the list before, and type() changes the name without a new choice.
    type(QStringLiteral("bob"), QStringLiteral("pw"));
    confirm();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("用户名或密码错！")});
    EXPECT_EQ(openMainWindow(), nullptr);
}

TEST_F(LoginWindowTest, FiveFailuresThenTheSixthPressClosesTheWindow)
{
    TempStore store;
    open(store.session());
    EXPECT_TRUE(label("Label2")->isVisible());
    // Only the capital A is wrong, so names are compared with their letter case. The chances shown
    // fall from 4 after the first try to 0 after the fifth, and the window is still open then.
    for (int i = 0; i < 5; ++i) {
        type(QStringLiteral("Admin"), QStringLiteral("tovek")); // wrong letter case
        confirm();
    }
    EXPECT_EQ(dialogs.messages.size(), 5);
    EXPECT_FALSE(label("Label2")->isVisible());
    EXPECT_EQ(label("Label4")->text(), QStringLiteral("0次！"));
    EXPECT_TRUE(window->isVisible());

    // Name and password are right this time, but with no chance left the press closes the window
    // without logging in.
    type(QStringLiteral("admin"), QStringLiteral("tovek"));
    confirm();
    EXPECT_EQ(dialogs.messages.size(), 5); // closes without a word
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(openMainWindow(), nullptr);
}

TEST_F(LoginWindowTest, EmptyAndOverlongInputAreRefusedWithoutCounting)
{
    TempStore store;
    open(store.session());
    type(QString(), QStringLiteral("tovek"));
    confirm();
    // Seven characters, one over the limit of 6.
    type(QStringLiteral("adminis"), QStringLiteral("tovek"));
    confirm();
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("用户名或密码不能为空！"), QStringLiteral("用户名不能超过6个字符！")}));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("对不起！"));
    // Neither refusal used up a chance, so the counter is still hidden and has no number.
    EXPECT_FALSE(label("Label3")->isVisible());
    EXPECT_TRUE(label("Label4")->text().isEmpty());
}

TEST_F(LoginWindowTest, QuoteInNameAndPasswordLogsIn)
{
    TempStore store;
    // A quote inside a name would end an SQL text constant early, so the row is written with bound
    // values.
    ASSERT_TRUE(store.db()
                    .exec(QStringLiteral("INSERT INTO Yhb VALUES ('1', ?, ?, 'user', '1')"),
                          {QStringLiteral("o'k"), hashPassword(QStringLiteral("a'b"))})
                    .ok());
    open(store.session());
    choose(QStringLiteral("o'k"));
    EXPECT_TRUE(remember()->isChecked());
    // The password is typed over the placeholder and the box is cleared, so the login replaces the
    // stored flag 1 with 0.
    type(QStringLiteral("o'k"), QStringLiteral("a'b"), false);
    confirm();
    EXPECT_TRUE(dialogs.messages.isEmpty());
    ASSERT_NE(openMainWindow(), nullptr);
    EXPECT_EQ(store.session().userName(), QStringLiteral("o'k"));
    EXPECT_EQ(scalar(store.db(), QStringLiteral("SELECT 密码保存 FROM Yhb")).toString(), QStringLiteral("0"));
}

TEST_F(LoginWindowTest, QuitButtonClosesWithoutLoggingIn)
{
    TempStore store;
    open(store.session());
    QTest::mouseClick(child<QPushButton>("Command2"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(store.session().userName().isEmpty());
}

TEST_F(LoginWindowTest, UnusableDataFileIsReported)
{
    QTemporaryDir dir;
    QFile junk(dir.filePath(QStringLiteral("data.dat")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(2048, 'x'));
    // Closing writes out the buffered bytes, so the session meets the full 2048 bytes of junk
    // instead of an empty file.
    junk.close();
    Session session(dir.path());
    // open() cannot be used here because it asserts that load() succeeds.
    window = new LoginWindow(AppContext{&session, &dialogs});
    EXPECT_FALSE(window->load());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.last().icon, DialogService::Icon::Critical);
    EXPECT_FALSE(dialogs.last().text.isEmpty());
}
