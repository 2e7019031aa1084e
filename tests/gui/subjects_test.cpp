/*
 * Tests the subject setup window against a temporary store. Opening the window copies the saved
 * list in Kmszb to the working table Kmszb0, and adding, modifying and deleting change that copy.
 * Confirming writes the copy back to Kmszb and, if the question is answered with Yes, rebuilds the
 * class and score tables; cancelling or going to the import leaves Kmszb as it was. The tests
 * therefore fill Kmszb before they open the window, script the dialog answers before the click
 * that asks, and then compare both tables.
 */
#include "TestData.h"
#include "gui/ScriptedDialogs.h"

#include "editing/gui/SubjectWindow.h"
#include "store/SubjectRules.h"
#include "store/SubjectSchema.h"
#include "ui/Windows.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

using Answer = DialogService::Answer;

// Types text key by key, as a keyboard (or an input method) delivers it.
void type(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        // A digit gets its own key code, for example Key_0 + 3 for "3". Other characters get
        // Key_unknown and are carried by the event's text alone, as with an input method.
        QKeyEvent press(QEvent::KeyPress, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_unknown, Qt::NoModifier,
                        QString(c));
        // sendEvent delivers straight to the widget and returns when it is handled, so the box
        // needs no focus and the text can be checked right after.
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

class SubjectWindowTest : public ::testing::Test
{
  protected:
    TempStore store;
    ScriptedDialogs dialogs;
    // Holds pointers to the two members above, which must therefore be declared before it.
    AppContext ctx{&store.session(), &dialogs};

    void TearDown() override
    {
        windows::closeAllTracked();
        // No event loop runs in these tests, so deletions requested with deleteLater are carried
        // out here, while store and dialogs still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void writeKmszb(const QStringList &names)
    {
        // Codes run from 1 without gaps in the order of the names. Each subject gets a full score
        // of 100 with the thresholds 80 and 60.
        int code = 1;
        // A failed ASSERT leaves this helper but not the calling test, which then goes on with
        // fewer subjects.
        for (const QString &name : names)
            ASSERT_TRUE(store.db().exec("INSERT INTO Kmszb VALUES (?, ?, 100, 80, 60)", {code++, name}).ok());
    }

    QWidget *open(bool modal = true)
    {
        // The call returns with the window still open even if it is modal, so the test can go on
        // to operate it.
        windows::openSubjectSetup(ctx, modal);
        window = windows::findOpen("Form2");
        return window;
    }

    template <typename T> T *child(const char *name)
    {
        T *w = window->findChild<T *>(QString::fromLatin1(name));
        // EXPECT reports the missing name but does not stop, and the null pointer goes back to the
        // caller. window must have been set by open() before.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    QLineEdit *box(const char *name) { return child<QLineEdit>(name); }
    // The click passes through the button's mouse handling, so a disabled button does not react to
    // it.
    void click(const char *name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }

    // Types into the boxes and presses 添加.
    void add(const QString &name, const QString &full)
    {
        // setText bypasses the key-by-key input, but the length limit still cuts the text. The
        // percentages are taken from Text3 and Text4 as they stand.
        box("Text1")->setText(name);
        box("Text2")->setText(full);
        click("Command1");
    }

    void selectRow(int row)
    {
        auto *grid = child<QTableView>("DataGrid1");
        grid->setCurrentIndex(grid->model()->index(row, 0));
    }

    QStringList kmszb0(const QString &expr = "科目代码 || 科目名称")
    {
        // The expression is put into the SQL as it is, so a test can join the columns it wants
        // into one text. The default gives code and name, such as "1语文". Rows come in the order
        // they were inserted.
        return columnTexts(store.db(), "SELECT " + expr + " FROM Kmszb0 ORDER BY rowid");
    }
    QStringList kmszb() { return columnTexts(store.db(), "SELECT 科目名称 FROM Kmszb ORDER BY rowid"); }

    // Becomes null once the window is deleted. Closing only requests the deletion, so a test can
    // still ask a closed window whether it is visible until the deferred deletes are delivered.
    QPointer<QWidget> window;
};

} // namespace

TEST_F(SubjectWindowTest, EmptySubjectTableOpensWithButtonsDisabled)
{
    ASSERT_TRUE(open());
    EXPECT_EQ(window->windowTitle(), "科目设置");
    EXPECT_TRUE(window->isModal());
    EXPECT_EQ(child<QLabel>("DataGrid1Caption")->text(), "共有：0 个科目！");
    // With no subject to work on, delete and modify start out disabled. The first add enables
    // them.
    EXPECT_FALSE(child<QPushButton>("Command2")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("Command6")->isEnabled());
    EXPECT_EQ(box("Text3")->text(), "80");
    EXPECT_EQ(box("Text4")->text(), "60");
    EXPECT_EQ(child<QLabel>("Label4")->text(), "优秀＝科目满分×　　　 ％");
    EXPECT_EQ(child<QPushButton>("Command3")->text(), "确 定");

    add("语文", "100");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join("|").toStdString();
    // The thresholds come from the default percentages: 80 % and 60 % of 100.
    EXPECT_EQ(kmszb0("科目代码 || 科目名称 || ':' || 优秀分数 || '/' || 及格分数"), QStringList{"1语文:80/60"});
    EXPECT_TRUE(child<QPushButton>("Command2")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("Command6")->isEnabled());
    EXPECT_TRUE(box("Text1")->text().isEmpty());
    EXPECT_TRUE(box("Text2")->text().isEmpty());
    // The caption is set at load and stays.
    EXPECT_EQ(child<QLabel>("DataGrid1Caption")->text(), "共有：0 个科目！");
    EXPECT_EQ(child<QTableView>("DataGrid1")->model()->rowCount(), 1);
    // The new subject is in the working table only, as nothing has been confirmed yet.
    EXPECT_TRUE(kmszb().isEmpty());
}

TEST_F(SubjectWindowTest, BoxesTakeOnlyWhatTheyMayHold)
{
    ASSERT_TRUE(open());
    // The box holds two characters, so the third is dropped.
    type(box("Text1"), "语文数");
    EXPECT_EQ(box("Text1")->text(), "语文");
    // Letters, signs and the blank are refused one by one. Of the digits 1, 2, 3 and 4 the last is
    // over the limit of three.
    type(box("Text2"), "1a2-.3 4");
    EXPECT_EQ(box("Text2")->text(), "123");
    QTest::keyClick(box("Text2"), Qt::Key_Backspace);
    EXPECT_EQ(box("Text2")->text(), "12");
    for (const char *name : {"Text3", "Text4"}) {
        box(name)->clear();
        // The digits 9 and 5 fill the two places, so the 7 is dropped.
        type(box(name), "x9%5,7");
        EXPECT_EQ(box(name)->text(), "95") << name;
        QTest::keyClick(box(name), Qt::Key_Backspace);
        EXPECT_EQ(box(name)->text(), "9") << name;
    }
    // A paste of text into a digit box is refused too.
    box("Text2")->clear();
    // insert() validates the resulting text as a whole, so the valid 7 is not kept either.
    box("Text2")->insert("7分");
    EXPECT_EQ(box("Text2")->text(), "");
}

TEST_F(SubjectWindowTest, EnterMovesTheFocusToTheNextBoxThenToAdd)
{
    ASSERT_TRUE(open());
    // A widget reports focus only in the active window, so the window is made active before the
    // focus is checked.
    QApplication::setActiveWindow(window);
    box("Text1")->setFocus();
    QTest::keyClick(box("Text1"), Qt::Key_Return);
    EXPECT_TRUE(box("Text2")->hasFocus());
    type(box("Text2"), "15");
    // Key_Enter is the key on the number pad and Key_Return the main one; both must move the
    // focus.
    QTest::keyClick(box("Text2"), Qt::Key_Enter);
    EXPECT_TRUE(child<QPushButton>("Command1")->hasFocus());
    EXPECT_EQ(box("Text2")->text(), "15");
}

TEST_F(SubjectWindowTest, ThresholdsFollowThePercentagesShown)
{
    ASSERT_TRUE(open());
    add("语文", "100");
    box("Text3")->setText("85");
    add("数学", "150");
    // Set again before the next add, so the test does not depend on what the box shows after one.
    box("Text3")->setText("85");
    add("英语", "120");
    // 85 % of 150 is 127.5 and is rounded up to 128; 60 % of it is 90. For 120 the values are 102
    // and 72.
    EXPECT_EQ(kmszb0("优秀分数 || '/' || 及格分数"), (QStringList{"80/60", "128/90", "102/72"}));

    box("Text4")->clear();
    add("物理", "100");
    EXPECT_EQ(dialogs.last().text, "优秀和及格的百分比不能为空！");
    EXPECT_EQ(dialogs.last().title, "对不起！");
    EXPECT_EQ(kmszb0().size(), 3);
}

TEST_F(SubjectWindowTest, AddRefusals)
{
    // "ab" is there for the clash with "AB" further down.
    writeKmszb({"语文", "ab"});
    ASSERT_TRUE(open());
    EXPECT_EQ(child<QLabel>("DataGrid1Caption")->text(), "共有：2 个科目！");

    add("语文", "100");
    EXPECT_EQ(dialogs.last().text, "科目名称不能重复！");
    // The message for a duplicate has neither icon nor title, unlike the one for empty input
    // below.
    EXPECT_EQ(dialogs.last().icon, DialogService::Icon::None);
    EXPECT_EQ(dialogs.last().title, "");

    add("数学", "");
    EXPECT_EQ(dialogs.last().text, "科目名称或科目满分不能为空！");
    EXPECT_EQ(dialogs.last().icon, DialogService::Icon::Information);
    EXPECT_EQ(dialogs.last().title, "对不起！");
    // A name made up of blanks counts as empty.
    add("  ", "100");
    EXPECT_EQ(dialogs.last().text, "科目名称或科目满分不能为空！");

    // Names the tables could not hold.
    for (const QString name : {"学校", "a*", "[x", "任课"}) {
        dialogs.clear();
        add(name, "100");
        // The list is cleared before each name, so one message means that this very name was
        // refused.
        ASSERT_EQ(dialogs.messages.size(), 1) << name.toStdString();
        EXPECT_TRUE(dialogs.last().text.startsWith("科目名称")) << dialogs.last().text.toStdString();
    }
    // Differs only in letter case: the database would take it for the same column.
    add("AB", "100");
    EXPECT_TRUE(dialogs.last().text.contains("大小写"));
    add("数学", "0");
    EXPECT_TRUE(dialogs.last().text.contains("满分"));
    // None of the refused names left a row behind: the two subjects from the start are still
    // alone.
    EXPECT_EQ(kmszb0(), (QStringList{"1语文", "2ab"}));
}

TEST_F(SubjectWindowTest, SelectingARowShowsItAndModifyChangesIt)
{
    writeKmszb({"语文", "数学"});
    ASSERT_TRUE(open());
    EXPECT_EQ(box("Text1")->text(), "语文"); // the first subject is shown at load
    EXPECT_EQ(box("Text2")->text(), "100");
    selectRow(1);
    EXPECT_EQ(box("Text1")->text(), "数学");

    box("Text2")->setText("150");
    click("Command6");
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // The thresholds are worked out again from the new full score: 80 % of 150 is 120 and 60 % is
    // 90. The other row stays as it was.
    EXPECT_EQ(kmszb0("科目名称 || 科目满分 || '/' || 优秀分数 || '/' || 及格分数"),
              (QStringList{"语文100/80/60", "数学150/120/90"}));

    // Renaming it to the other subject's name is refused.
    box("Text1")->setText("语文");
    click("Command6");
    EXPECT_TRUE(dialogs.last().text.contains("不能重复"));
    EXPECT_EQ(kmszb0(), (QStringList{"1语文", "2数学"}));

    // Modify takes an empty name box as a sign that no subject is chosen.
    box("Text1")->clear();
    click("Command6");
    EXPECT_EQ(dialogs.last().text, "请选择一个科目才能改！");

    click("Command4"); // 重输
    EXPECT_TRUE(box("Text2")->text().isEmpty());
}

TEST_F(SubjectWindowTest, DeletingTheSecondOfThreeRenumbers)
{
    writeKmszb({"语文", "数学", "英语"});
    ASSERT_TRUE(open());
    selectRow(1);
    dialogs.answer(Answer::No);
    click("Command2");
    EXPECT_EQ(dialogs.last().text, "你确定要删除此科目吗？");
    EXPECT_EQ(dialogs.last().title, "提示！");
    EXPECT_EQ(dialogs.last().buttons, DialogService::Buttons::YesNo);
    EXPECT_EQ(kmszb0(), (QStringList{"1语文", "2数学", "3英语"}));

    // The row is selected again, so the test does not rely on the selection surviving the refused
    // delete.
    selectRow(1);
    dialogs.answer(Answer::Yes);
    click("Command2");
    // 英语 moves up from code 3 to code 2, which closes the gap.
    EXPECT_EQ(kmszb0(), (QStringList{"1语文", "2英语"}));
    EXPECT_EQ(child<QTableView>("DataGrid1")->model()->rowCount(), 2);
    EXPECT_EQ(kmszb(), (QStringList{"语文", "数学", "英语"}));

    // The next subject continues the gapless numbering.
    add("物理", "100");
    EXPECT_EQ(kmszb0(), (QStringList{"1语文", "2英语", "3物理"}));
}

TEST_F(SubjectWindowTest, ConfirmWithNoSubjectsIsRefusedAndKeepsKmszb)
{
    writeKmszb({"语文"});
    ASSERT_TRUE(open());
    dialogs.answer(Answer::Yes);
    // Removes the only subject. The buttons still react afterwards, and each click below is
    // answered with a message.
    click("Command2");
    dialogs.clear();
    click("Command2");
    EXPECT_EQ(dialogs.last().text, "没有可修删除的科目！");
    click("Command6");
    EXPECT_EQ(dialogs.last().text, "没有可修改的科目！");
    click("Command3");
    EXPECT_EQ(dialogs.last().text, "你没输入任何科目！");
    EXPECT_EQ(dialogs.last().title, "");
    EXPECT_TRUE(window->isVisible());
    // The refused confirm must not save the empty working list over the stored one.
    EXPECT_EQ(kmszb(), QStringList{"语文"});
}

TEST_F(SubjectWindowTest, CancelKeepsKmszbAndReopeningShowsIt)
{
    writeKmszb({"语文", "数学"});
    ASSERT_TRUE(open());
    add("英语", "120");
    // With 英语 added and 语文 deleted the working copy now differs from Kmszb in both directions, so
    // the cancel has something to discard.
    selectRow(0);
    dialogs.answer(Answer::Yes);
    click("Command2");
    click("Command5");
    // Carries out the deletion requested by closing, after which the QPointer is null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_EQ(kmszb(), (QStringList{"语文", "数学"}));

    ASSERT_TRUE(open(false));
    EXPECT_FALSE(window->isModal());
    // Reopening copies Kmszb afresh; nothing of the cancelled changes is left in the working
    // table.
    EXPECT_EQ(kmszb0(), (QStringList{"1语文", "2数学"}));
    EXPECT_EQ(child<QLabel>("DataGrid1Caption")->text(), "共有：2 个科目！");
}

TEST_F(SubjectWindowTest, ConfirmWithYesRebuildsTheSubjectTables)
{
    writeKmszb({"语文", "数学"});
    ASSERT_TRUE(
        buildSubjectTables(store.db(), {makeSubject("语文", 100, 80, 60), makeSubject("数学", 100, 80, 60)}).ok());
    // One score and one ranking row are stored, to see afterwards which of them the rebuild
    // removes.
    ASSERT_TRUE(store.db().exec("INSERT INTO Fszb(考号, 语文) VALUES ('1', 90)").ok());
    ASSERT_TRUE(store.db().exec("INSERT INTO 数学单科排名表(考号) VALUES ('1')").ok());
    ASSERT_TRUE(store.session().loadSubjects().ok());
    // The spy counts signals from here on, so it has to exist before the confirm.
    QSignalSpy replaced(&store.session(), &Session::databaseReplaced);

    ASSERT_TRUE(open());
    selectRow(1);
    dialogs.answer(Answer::Yes);
    click("Command2");
    add("英语", "120");
    dialogs.answer(Answer::Yes);
    click("Command3");

    // The two messages are the question about deleting and the one about rebuilding. Success is
    // not reported.
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.last().text, "这样会删除原有班级信息和分数记录，你确定要这样操作吗?");
    EXPECT_EQ(dialogs.last().icon, DialogService::Icon::Question);
    EXPECT_EQ(dialogs.last().title, "温馨提示");
    EXPECT_EQ(kmszb(), (QStringList{"语文", "英语"}));
    EXPECT_FALSE(store.db().tableExists("Kmszb0"));
    EXPECT_EQ(store.db().columnNames("Fszb"), (QStringList{"学校", "班级", "考号", "姓名", "语文", "英语"}));
    EXPECT_EQ(scalar(store.db(), "SELECT count(*) FROM Fszb").toInt(), 0);
    EXPECT_TRUE(store.db().columnNames("Bjxxb").contains("英语教师"));
    EXPECT_TRUE(store.db().tableExists("英语单科排名表"));
    // The removed subject's ranking table stays with its rows.
    EXPECT_EQ(scalar(store.db(), "SELECT count(*) FROM 数学单科排名表").toInt(), 1);
    ASSERT_EQ(store.session().subjects().size(), 2);
    EXPECT_EQ(store.session().subjects().at(1).name, "英语");
    // 80 % of 120 is 96. The session has loaded the new list itself, since the test does not call
    // loadSubjects again.
    EXPECT_EQ(store.session().subjects().at(1).excellent, 96);
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(SubjectWindowTest, DecliningTheRebuildKeepsClassesAndScores)
{
    writeKmszb({"语文"});
    ASSERT_TRUE(buildSubjectTables(store.db(), {makeSubject("语文", 100, 80, 60)}).ok());
    ASSERT_TRUE(store.db().exec("INSERT INTO Fszb(考号, 语文) VALUES ('1', 90)").ok());
    ASSERT_TRUE(store.db().exec("INSERT INTO Bjxxb(班级, 语文教师) VALUES ('1', '王')").ok());
    QSignalSpy replaced(&store.session(), &Session::databaseReplaced);

    ASSERT_TRUE(open());
    add("数学", "150");
    dialogs.answer(Answer::No);
    click("Command3");

    EXPECT_EQ(kmszb(), (QStringList{"语文", "数学"})); // the list is saved all the same
    EXPECT_EQ(store.db().columnNames("Fszb"), (QStringList{"学校", "班级", "考号", "姓名", "语文"}));
    EXPECT_EQ(columnTexts(store.db(), "SELECT 语文 FROM Fszb"), QStringList{"90"});
    EXPECT_EQ(columnTexts(store.db(), "SELECT 语文教师 FROM Bjxxb"), QStringList{"王"});
    EXPECT_FALSE(store.db().tableExists("数学单科排名表"));
    // The session follows the saved list and has two subjects, although Fszb still has a column
    // for the first one alone.
    EXPECT_EQ(store.session().subjects().size(), 2);
    // Without a rebuild there is no notice of a replaced database, so windows listening for it
    // stay open.
    EXPECT_EQ(replaced.count(), 0);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(SubjectWindowTest, QuoteBlankAndLatinNamesGoThroughTheWindow)
{
    ASSERT_TRUE(open());
    // The quotes test the names as SQL identifiers: each one becomes part of column and table
    // names.
    for (const QString name : {"a\"", "\"b", "E n", "Ab"})
        add(name, "100");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join("|").toStdString();
    dialogs.answer(Answer::Yes);
    click("Command3");
    // The box keeps two characters: "E n" arrives as "E ", stored without the blank.
    const QStringList names{"a\"", "\"b", "E", "Ab"};
    EXPECT_EQ(kmszb(), names);
    // The first four columns are 学校, 班级, 考号 and 姓名; the subjects follow in list order.
    EXPECT_EQ(store.db().columnNames("Fszb").mid(4), names);
    // In Bjxxb the subject columns begin after six others, each named after its subject with 教师
    // added.
    EXPECT_EQ(store.db().columnNames("Bjxxb").mid(6, 4), (QStringList{"a\"教师", "\"b教师", "E教师", "Ab教师"}));
    EXPECT_TRUE(store.db().tableExists("a\"单科排名表"));
}

TEST_F(SubjectWindowTest, ImportClosesTheWindowAndHandsOver)
{
    writeKmszb({"语文"});
    ASSERT_TRUE(open(false));
    add("数学", "100");
    click("Command7");
    EXPECT_FALSE(window->isVisible());
    // 数学 was in the working copy only and is lost, because the import closes the window without
    // confirming.
    EXPECT_EQ(kmszb(), QStringList{"语文"});
    EXPECT_NE(windows::findOpen("Form4"), nullptr);
}

TEST_F(SubjectWindowTest, ReplacingTheDatabaseElsewhereClosesTheWindow)
{
    ASSERT_TRUE(open(false));
    // The notice comes from the session, as when another part of the program replaces the
    // database, and the window closes on its own.
    store.session().notifyDatabaseReplaced();
    EXPECT_FALSE(window->isVisible());
}
