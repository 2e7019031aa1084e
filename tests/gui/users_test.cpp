/*
 * Tests user management (Form5) and the password change (Form6), both opened from the main
 * window's menu, together with the logins that follow from them. The fixture stores one account
 * and makes it the session's user before it creates the main window. Changes are made through the
 * forms and then checked in the grid, in the table Yhb and by logging in from a second session on
 * the same directory. User names need not be unique, so several tests check that the password or
 * the selected row decides which row is meant.
 */
#include "TestData.h"
#include "gui/ScriptedDialogs.h"

#include "app/Login.h"
#include "app/gui/MainWindow.h"
#include "store/PasswordHash.h"
#include "ui/Windows.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;
using Answer = DialogService::Answer;

namespace {

class UsersTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The default account, as the first start leaves it.
        ASSERT_TRUE(db().exec("INSERT INTO Yhb(用户ID, 用户名称, 用户密码, 用户类型) VALUES ('1', 'admin', ?, 'sys')",
                              {hashPassword("tovek")})
                        .ok());
        // Form6 changes the password of the session's user, so a user has to be set before it is
        // opened.
        store.session().setUser("admin", "sys");
        main = std::make_unique<MainWindow>(ctx);
    }
    void TearDown() override
    {
        // Windows are closed before their deletion is carried out, since no event loop runs here
        // to do it. Both happen while the store and the dialogs they use still exist.
        windows::closeAllTracked();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Database &db() { return store.db(); }

    QWidget *openForm5()
    {
        // Goes through the menu as a user would. Triggering a disabled action does nothing, and
        // findOpen then gives null, which the tests check for.
        main->menuItem("usersetup")->trigger();
        return windows::findOpen("Form5");
    }
    QWidget *openForm6()
    {
        main->menuItem("editpass")->trigger();
        return windows::findOpen("Form6");
    }
    template <typename T> static T *child(QWidget *window, const char *name)
    {
        T *w = window->findChild<T *>(QString::fromLatin1(name));
        // A missing widget is reported with its name, but the null pointer is still returned to
        // the caller.
        EXPECT_TRUE(w) << name;
        return w;
    }
    // click() has no effect on a disabled button.
    static void click(QWidget *window, const char *button) { child<QPushButton>(window, button)->click(); }

    // The grid's column `header` from top to bottom.
    static QStringList gridColumn(QWidget *form5, const QString &header)
    {
        // Columns are found by their header text and not by position, hidden ones included. An
        // unknown header gives an empty list, just like a table without rows.
        QAbstractItemModel *model = child<QTableView>(form5, "DataGrid1")->model();
        QStringList out;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString() != header)
                continue;
            for (int r = 0; r < model->rowCount(); ++r)
                out << model->data(model->index(r, c)).toString();
        }
        return out;
    }
    static QStringList visibleHeaders(QWidget *form5)
    {
        auto *grid = child<QTableView>(form5, "DataGrid1");
        QStringList out;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (!grid->isColumnHidden(c))
                out << grid->model()->headerData(c, Qt::Horizontal).toString();
        }
        return out;
    }

    void typeUser(QWidget *form5, const QString &name, const QString &password, const QString &type)
    {
        child<QLineEdit>(form5, "txtusername")->setText(name);
        child<QLineEdit>(form5, "txtuserpass")->setText(password);
        // The type need not be in the list: the tests also enter an empty and an over-long one.
        child<QComboBox>(form5, "Combusertype")->setCurrentText(type);
        click(form5, "comdadduser");
    }

    void changePassword(QWidget *form6, const QString &old, const QString &fresh, const QString &again)
    {
        child<QLineEdit>(form6, "Text2")->setText(old);
        child<QLineEdit>(form6, "Text3")->setText(fresh);
        child<QLineEdit>(form6, "Text4")->setText(again);
        click(form6, "Command1");
    }

    // Logs in as the login window does, in a session of its own.
    Login::Result login(const QString &name, const QString &password)
    {
        // A separate session reads what is really stored and leaves the user of the main session
        // unchanged.
        Session other(store.dir());
        Login l(other);
        // start() comes before confirm(), as in the other login in this file.
        EXPECT_TRUE(l.start().ok());
        Login::Result r = l.confirm(name, password, false);
        // Copied here because the session ends with this function. Tests read it after a login to
        // see which row was matched.
        loggedInType = other.userType();
        return r;
    }

    TempStore store;
    ScriptedDialogs dialogs;
    AppContext ctx{&store.session(), &dialogs};
    // Members are destroyed in reverse order, so the main window goes before the context, the
    // dialogs and the store it depends on.
    std::unique_ptr<MainWindow> main;
    QString loggedInType;
};

} // namespace

TEST_F(UsersTest, AddingShowsTheRowWithAHashedPasswordAndEmptiesTheInputs)
{
    QWidget *form5 = openForm5();
    ASSERT_TRUE(form5);
    EXPECT_EQ(form5->windowTitle(), "用户管理");
    // The grid shows just these three columns; the password column is not among them.
    EXPECT_EQ(visibleHeaders(form5), (QStringList{"用户名称", "用户类型", "密码保存"}));
    // The type is preset to "user" on opening but is left empty after an add, so it must be chosen
    // again for the next user.
    EXPECT_EQ(child<QComboBox>(form5, "Combusertype")->currentText(), "user");
    EXPECT_TRUE(child<QPushButton>(form5, "comddeluser")->isEnabled());

    typeUser(form5, "李老师", "s3cret", "admin");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(gridColumn(form5, "用户名称"), (QStringList{"admin", "李老师"}));
    EXPECT_EQ(gridColumn(form5, "用户类型"), (QStringList{"sys", "admin"}));
    EXPECT_EQ(child<QLineEdit>(form5, "txtusername")->text(), "");
    EXPECT_EQ(child<QLineEdit>(form5, "txtuserpass")->text(), "");
    EXPECT_EQ(child<QComboBox>(form5, "Combusertype")->currentText(), "");

    // 用户ID counts the rows with the new one started, plus one.
    EXPECT_EQ(scalar(db(), "SELECT 用户ID FROM Yhb WHERE 用户名称 = '李老师'").toString(), "3");
    const QString stored = scalar(db(), "SELECT 用户密码 FROM Yhb WHERE 用户名称 = '李老师'").toString();
    EXPECT_NE(stored, "s3cret");
    // The stored text differs from the password, so it is checked with verifyPassword and then by
    // a real login.
    EXPECT_TRUE(verifyPassword("s3cret", stored));
    EXPECT_EQ(login("李老师", "s3cret").outcome, Login::Outcome::LoggedIn);
    EXPECT_EQ(loggedInType, "admin");
}

TEST_F(UsersTest, AddingRefusesEmptyAndOverLongInput)
{
    QWidget *form5 = openForm5();
    ASSERT_TRUE(form5);
    const struct
    {
        QString name, password, type, message;
    } cases[] = {
        {"", "pw", "user", "用户名，密码或用户类型不能为空！"},
        {"赵", "", "user", "用户名，密码或用户类型不能为空！"},
        {"赵", "pw", "", "用户名，密码或用户类型不能为空！"},
        {"七个字的用户名", "pw", "user", "“用户名称”的内容太长，最多只能有 6 个字符！"},
        {"赵", "pw", "superuser01", "“用户类型”的内容太长，最多只能有 10 个字符！"},
    };
    for (const auto &c : cases) {
        // Cleared for each case, so exactly one message shows that the checks stop at the first
        // problem.
        dialogs.clear();
        typeUser(form5, c.name, c.password, c.type);
        ASSERT_EQ(dialogs.messages.size(), 1) << c.message.toStdString();
        EXPECT_EQ(dialogs.last().text, c.message);
        EXPECT_EQ(dialogs.last().title, "对不起！");
        EXPECT_EQ(dialogs.last().icon, DialogService::Icon::Information);
        // The fixture's account is still the only row, so the refused input stored nothing.
        EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Yhb").toInt(), 1);
    }
    // A long password fits: only its hash is stored.
    dialogs.clear();
    typeUser(form5, "赵", QString(80, 'p'), "user");
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(gridColumn(form5, "用户名称"), (QStringList{"admin", "赵"}));
}

TEST_F(UsersTest, SameNameTwiceIsAcceptedAndTheFirstMatchingRowLogsIn)
{
    QWidget *form5 = openForm5();
    ASSERT_TRUE(form5);
    typeUser(form5, "王五", "one", "user");
    typeUser(form5, "王五", "two", "admin");
    // Same name and password as the first of the three but another type, so the type after login
    // tells which row was taken.
    typeUser(form5, "王五", "one", "sys");
    EXPECT_EQ(gridColumn(form5, "用户名称"), (QStringList{"admin", "王五", "王五", "王五"}));

    // The first 王五 has another password and is passed over; the second one matches and gives
    // "admin".
    EXPECT_EQ(login("王五", "two").outcome, Login::Outcome::LoggedIn);
    EXPECT_EQ(loggedInType, "admin");
    EXPECT_EQ(login("王五", "one").outcome, Login::Outcome::LoggedIn);
    // Two rows match here and the earlier one wins: "user" and not "sys".
    EXPECT_EQ(loggedInType, "user");
    // Upper and lower case count in passwords.
    EXPECT_EQ(login("王五", "ONE").outcome, Login::Outcome::Failed);
}

TEST_F(UsersTest, DeleteRemovesExactlyTheSelectedRow)
{
    QWidget *form5 = openForm5();
    ASSERT_TRUE(form5);
    typeUser(form5, "王五", "one", "user");
    typeUser(form5, "王五", "two", "admin");
    auto *grid = child<QTableView>(form5, "DataGrid1");

    // The second of two rows with the same name; No keeps it.
    grid->setCurrentIndex(grid->model()->index(2, 0));
    // No answer has been scripted yet, and the question then counts as refused.
    click(form5, "comddeluser");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.last().text, "你确定要删除此用户吗？");
    EXPECT_EQ(dialogs.last().title, "提示！");
    EXPECT_EQ(dialogs.last().buttons, DialogService::Buttons::YesNo);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Yhb").toInt(), 3);

    dialogs.answer(Answer::Yes);
    // The refused delete left the same row current, so this click applies to the second 王五 again.
    click(form5, "comddeluser");
    EXPECT_EQ(gridColumn(form5, "用户类型"), (QStringList{"sys", "user"}));
    // The table is read as well, to show that the row is gone from the database and not just from
    // the grid.
    EXPECT_EQ(columnTexts(db(), "SELECT 用户类型 FROM Yhb ORDER BY rowid"), (QStringList{"sys", "user"}));

    // The logged-in user can be deleted; the password window then finds no row.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    dialogs.answer(Answer::Yes);
    click(form5, "comddeluser");
    EXPECT_EQ(gridColumn(form5, "用户名称"), QStringList{"王五"});
    // Deleting the account does not log the user out: the session keeps the name, which no longer
    // has a row.
    EXPECT_EQ(store.session().userName(), "admin");

    dialogs.clear();
    QWidget *form6 = openForm6();
    ASSERT_TRUE(form6);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.last().text, "在用户表中找不到用户“admin”，不能修改密码！");
    EXPECT_FALSE(child<QPushButton>(form6, "Command1")->isEnabled());

    // Delete the last row, then press delete again: nothing is left, nothing happens.
    dialogs.clear();
    dialogs.answer(Answer::Yes);
    // No row is selected here: after the last delete the remaining row is the current one.
    click(form5, "comddeluser");
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Yhb").toInt(), 0);
    EXPECT_TRUE(gridColumn(form5, "用户名称").isEmpty());
    dialogs.clear();
    // With no row left there is not even a question, so the message list stays empty.
    click(form5, "comddeluser");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(UsersTest, UserManagementOpensWithDeleteDisabledWhenThereAreNoUsers)
{
    ASSERT_TRUE(db().exec("DELETE FROM Yhb").ok());
    QWidget *form5 = openForm5();
    ASSERT_TRUE(form5);
    EXPECT_FALSE(child<QPushButton>(form5, "comddeluser")->isEnabled());
    typeUser(form5, "新人", "pw", "sys");
    // The first added user brings the delete button back.
    EXPECT_TRUE(child<QPushButton>(form5, "comddeluser")->isEnabled());
    // With no rows before it, the new user gets 1 + 1 = 2.
    EXPECT_EQ(scalar(db(), "SELECT 用户ID FROM Yhb").toString(), "2");
}

TEST_F(UsersTest, PasswordChangeRefusesWrongInputAndThenTakesEffect)
{
    // Marks the password as remembered, so the test can check at the end that this survives the
    // change.
    ASSERT_TRUE(db().exec("UPDATE Yhb SET 密码保存 = '1'").ok());
    QWidget *form6 = openForm6();
    ASSERT_TRUE(form6);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(form6->windowTitle(), "用户密码修改");
    EXPECT_EQ(child<QLineEdit>(form6, "Text1")->text(), "admin");
    EXPECT_FALSE(child<QLineEdit>(form6, "Text1")->isEnabled());
    for (const char *box : {"Text2", "Text3", "Text4"})
        EXPECT_EQ(child<QLineEdit>(form6, box)->echoMode(), QLineEdit::Password);

    // The cases follow the order of the checks: first the old password, with letter case counting,
    // then an empty new one or an empty repeat, and last a repeat that differs. The last two have
    // different messages.
    const struct
    {
        QString old, fresh, again, message;
    } refused[] = {
        {"", "new1", "new1", "旧密码为空或不正确！"},
        {"wrong", "new1", "new1", "旧密码为空或不正确！"},
        {"TOVEK", "new1", "new1", "旧密码为空或不正确！"},
        {"tovek", "", "new1", "新密码不能为空或两次输入的不一致！"},
        {"tovek", "new1", "", "新密码不能为空或两次输入的不一致！"},
        {"tovek", "new1", "new2", "两次输入的新密码不一致！"},
    };
    for (const auto &c : refused) {
        dialogs.clear();
        changePassword(form6, c.old, c.fresh, c.again);
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.last().text, c.message) << c.old.toStdString();
        EXPECT_EQ(dialogs.last().title, "对不起！");
        // The same window is still open, so the user can correct the input and try again.
        EXPECT_EQ(windows::findOpen("Form6"), form6);
        EXPECT_EQ(child<QLineEdit>(form6, "Text4")->text(), c.again); // inputs stay
    }
    dialogs.clear();
    changePassword(form6, "tovek", "neu-Pass", "neu-Pass");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.last().text, "密码修改成功！");
    EXPECT_EQ(dialogs.last().title, "恭喜！");
    // A successful change closes the window, unlike the refusals above.
    EXPECT_EQ(windows::findOpen("Form6"), nullptr);

    // The remembered password still fills in and logs in.
    EXPECT_EQ(scalar(db(), "SELECT 密码保存 FROM Yhb").toString(), "1");
    {
        Session other(store.dir());
        Login remembered(other);
        // chooseName must hand out a text that confirm accepts in place of a typed password, even
        // though the password has just been changed.
        ASSERT_TRUE(remembered.start().ok());
        Login::Choice choice;
        ASSERT_TRUE(remembered.chooseName("admin", &choice).ok());
        EXPECT_TRUE(choice.remembered);
        EXPECT_EQ(remembered.confirm("admin", choice.passwordText, true).outcome, Login::Outcome::LoggedIn);
    }

    // The new password replaces the old one, which must no longer work.
    EXPECT_EQ(login("admin", "tovek").outcome, Login::Outcome::Failed);
    EXPECT_EQ(login("admin", "neu-Pass").outcome, Login::Outcome::LoggedIn);
    EXPECT_NE(scalar(db(), "SELECT 用户密码 FROM Yhb").toString(), "neu-Pass");
}

TEST_F(UsersTest, PasswordChangeOfASecondUserWithTheSameName)
{
    QWidget *form5 = openForm5();
    // From here on the session's user name fits two rows, and the old password typed below has to
    // pick the right one.
    typeUser(form5, "admin", "other", "user");
    QWidget *form6 = openForm6();
    ASSERT_TRUE(form6);
    // The second "admin" knows only their own password; it changes their row.
    changePassword(form6, "other", "mine", "mine");
    EXPECT_EQ(dialogs.last().text, "密码修改成功！");
    // The first account still logs in with its own password and type, so its row was left alone.
    EXPECT_EQ(login("admin", "tovek").outcome, Login::Outcome::LoggedIn);
    EXPECT_EQ(loggedInType, "sys");
    EXPECT_EQ(login("admin", "mine").outcome, Login::Outcome::LoggedIn);
    EXPECT_EQ(loggedInType, "user");
}

TEST_F(UsersTest, PasswordWindowCannotBeConfirmedWithoutUsersOrLogin)
{
    ASSERT_TRUE(db().exec("DELETE FROM Yhb").ok());
    QWidget *form6 = openForm6();
    ASSERT_TRUE(form6);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.last().text, "目前还没有任何用户，请到用户管理中添加用户！");
    EXPECT_EQ(dialogs.last().title, "对不起！");
    EXPECT_FALSE(child<QPushButton>(form6, "Command1")->isEnabled());
    // Closed so that the next call opens a fresh window, which runs its opening checks again.
    form6->close();

    // Now there is a user but nobody is logged in, so the second reason for refusing can be tested
    // separately from the first.
    ASSERT_TRUE(db().exec("INSERT INTO Yhb(用户名称, 用户密码) VALUES ('x', ?)", {hashPassword("y")}).ok());
    store.session().setUser("", "");
    // The message of the first window is dropped, so the count below covers the second one alone.
    dialogs.clear();
    form6 = openForm6();
    ASSERT_TRUE(form6);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.last().text, "请从重打开本软件，以一个用户名登陆本系统才能修改你的密码！");
    EXPECT_FALSE(child<QPushButton>(form6, "Command1")->isEnabled());
}
