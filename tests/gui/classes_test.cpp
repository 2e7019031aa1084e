/*
 * Works the class editor, Form3, through its boxes, buttons and grid, and checks the database
 * beside the display so that the two cannot drift apart. The subjects are set up before each test,
 * because the teacher boxes depend on them; classes are inserted by the tests that need them,
 * before the window opens. Edits go from the boxes to table Bjxxb and from there back to the grid.
 * A question's answer must be scripted before the click that raises it.
 */
#include "EditingData.h"
#include "gui/ScriptedDialogs.h"
#include "gui/WindowTest.h"

#include "store/Database.h"
#include "ui/RecordSetModel.h"
#include "ui/Windows.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

class ClassWindow : public WindowTest<>
{
  protected:
    void SetUp() override { setUpSubjects(store, threeSubjects()); }

    QWidget *open()
    {
        openWindow(windows::openClassEditor, "Form3");
        return window;
    }
    bool enabled(const QString &name) { return child<QPushButton>(name)->isEnabled(); }
    void type(const QString &box, const QString &text) { child<QLineEdit>(box)->setText(text); }
    QString boxText(const QString &box) { return child<QLineEdit>(box)->text(); }
    // Types into the editable combo box without picking an entry, so names missing from its list
    // can be tried too.
    void setCombo(const QString &name, const QString &text) { child<QComboBox>(name)->setEditText(text); }
    QString caption() { return child<QLabel>("DataGrid1Caption")->text(); }
    QTableView *grid() { return child<QTableView>("DataGrid1"); }
    // The cast relies on the grid using a RecordSetModel. The records are reached through the
    // model on each call, so a find or delete is seen at once.
    const RecordSet &shown() { return static_cast<RecordSetModel *>(grid()->model())->recordSet(); }
    QStringList shownColumn(const QString &column)
    {
        QStringList out;
        for (int i = 0; i < shown().rowCount(); ++i)
            out << shown().text(i, column);
        return out;
    }
    // The user picks a row in the grid.
    void pick(int row)
    {
        // Moves the current row and selects it, which makes the boxes follow as they would after a
        // mouse click.
        grid()->selectionModel()->setCurrentIndex(grid()->model()->index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The default counts keep the rule 50 >= 48 >= 45, so a test that wants a refusal has to
    // change a box afterwards.
    void fillBoxes(const QString &school, const QString &className, const QString &head = "赵")
    {
        type("学校", school);
        type("班级", className);
        type("学生基数", "50");
        type("参评人数", "48");
        type("参考人数", "45");
        type("语文", "张");
        type("数学", "李");
        type("英语", "王");
        type("班主任", head);
    }
    // Class n has number n; odd ones go to 一中 and even ones to 二中, six each. Twelve rows are
    // needed to tell numeric from text order, which would begin 1, 10, 11, 12, 2.
    void insertTwelve()
    {
        Transaction tx(db());
        for (int i = 1; i <= 12; ++i)
            insertClass(db(), QString::number(i), i % 2 ? "一中" : "二中", QString::number(i), 50, 48, {},
                        {"张", "李", "王", "赵"});
        ASSERT_TRUE(tx.commit().ok());
    }
    static QStringList numbers(int n)
    {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out << QString::number(i);
        return out;
    }
};

} // namespace

TEST_F(ClassWindow, TeacherBoxesFollowTheSubjectsWithLabelsAbove)
{
    open();
    EXPECT_EQ(window->windowTitle(), "班级信息编辑");
    const QStringList boxes{"学校", "班级", "学生基数", "参评人数", "参考人数", "语文", "数学", "英语", "班主任"};
    // Starts below zero so that a first box at the very left edge passes.
    int previousLeft = -1;
    for (const QString &name : boxes) {
        QWidget *box = child<QLineEdit>(name);
        // Positions are mapped to the common frame, so boxes can be compared even if their direct
        // parents differ.
        const int left = box->mapTo(child("Frame1"), QPoint()).x();
        EXPECT_GT(left, previousLeft) << name.toStdString();
        previousLeft = left;
    }
    const QStringList captions{"语文教师", "数学教师", "英语教师", "班主任"};
    const QStringList labels{"语文a", "数学a", "英语a", "班主任a"};
    for (int i = 0; i < labels.size(); ++i) {
        auto *label = child<QLabel>(labels[i]);
        EXPECT_EQ(label->text(), captions[i]);
        EXPECT_EQ(label->parentWidget(), child("Frame1"));
        // The first five boxes are not subject boxes, so label i belongs to box 5 + i: 语文a to 语文,
        // and 班主任a to 班主任.
        EXPECT_LT(label->y(), child(boxes[5 + i])->y());
        EXPECT_EQ(label->x(), child(boxes[5 + i])->x());
    }
}

TEST_F(ClassWindow, EmptyTableThenAddsWithTheRequiredFields)
{
    open();
    EXPECT_EQ(caption(), "共有记录：0 条！");
    EXPECT_EQ(shown().rowCount(), 0);
    EXPECT_EQ(boxText("学校"), "");
    EXPECT_FALSE(enabled("Command3"));
    EXPECT_FALSE(enabled("Command13"));
    EXPECT_FALSE(enabled("Command14"));
    // Checks the model's signals and indexes at each change from here on and aborts at the first
    // inconsistency.
    QAbstractItemModelTester tester(grid()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    click("Command10");
    EXPECT_TRUE(enabled("Command3"));
    fillBoxes("第一实验中学附属初级中学", "10班", "");
    // A lone space must count as empty. The head teacher is empty as well, but the second try
    // shows that this is allowed.
    type("数学", " ");
    click("Command3");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.last().text, "有字段为空！");
    EXPECT_EQ(dialogs.last().title, "提示！");
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Bjxxb").toInt(), 0);

    type("数学", "李");
    click("Command3"); // the head teacher may stay empty
    EXPECT_EQ(dialogs.messages.size(), 1);
    // The table holds shortened values: the twelve-character school name keeps its first ten
    // characters, and 10班 becomes 10.
    EXPECT_EQ(columnTexts(db(), "SELECT 序号 || '|' || 学校 || '|' || 班级 || '|' || 班主任 FROM Bjxxb"),
              QStringList{"1|第一实验中学附属初级|10|"});
    EXPECT_EQ(shownColumn("学校"), QStringList{"第一实验中学附属初级"});
    EXPECT_EQ(boxText("班级"), "10");
    // Adding does not update the count in the caption, which still tells the number at opening.
    EXPECT_EQ(caption(), "共有记录：0 条！");
    EXPECT_TRUE(enabled("Command3"));

    // The second character is the letter O, not a zero, so the text is no integer and nothing more
    // is written.
    type("学生基数", "5O");
    click("Command3");
    EXPECT_EQ(dialogs.last().text, "“学生基数”必须是 0 到 32767 之间的整数！");
    EXPECT_EQ(dialogs.last().title, "对不起！");
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Bjxxb").toInt(), 1);
}

TEST_F(ClassWindow, NewClassGetsTheNextNumberInNumericOrder)
{
    insertTwelve();
    open();
    EXPECT_EQ(caption(), "共有记录：12 条！");
    EXPECT_EQ(shownColumn("序号"), numbers(12));
    click("Command10");
    fillBoxes("三中", "1");
    click("Command3");
    // The new class must get 13. The greatest number compared as text would be 9, which would give
    // 10 a second time.
    EXPECT_EQ(shownColumn("序号"), numbers(13));
    // Rows count from zero, so row 12 is the thirteenth, the class just added.
    EXPECT_EQ(grid()->currentIndex().row(), 12);
    EXPECT_EQ(caption(), "共有记录：12 条！");
}

TEST_F(ClassWindow, DeleteWhileOneSchoolIsShownRenumbersEveryClass)
{
    insertTwelve();
    open();
    QAbstractItemModelTester tester(grid()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    setCombo("Combo1", "一中");
    click("Command1");
    EXPECT_EQ(caption(), "共有记录：6条。");
    EXPECT_EQ(shownColumn("班级"), (QStringList{"1", "3", "5", "7", "9", "11"}));
    // Adding is off while a find result is shown.
    EXPECT_FALSE(enabled("Command3"));

    pick(2); // class 5
    EXPECT_EQ(boxText("班级"), "5");
    dialogs.answer(DialogService::Answer::No);
    click("Command4");
    EXPECT_EQ(dialogs.last().text, "确实要删除这条记录吗?");
    EXPECT_EQ(dialogs.last().title, "温馨提示");
    EXPECT_EQ(dialogs.last().icon, DialogService::Icon::Question);
    // Answering No leaves the table and the boxes as they were.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Bjxxb").toInt(), 12);
    EXPECT_EQ(boxText("班级"), "5");

    dialogs.answer(DialogService::Answer::Yes);
    click("Command4");
    EXPECT_EQ(columnTexts(db(), "SELECT 序号 FROM Bjxxb ORDER BY CAST(序号 AS INTEGER)"), numbers(11));
    // Class 5 is gone and later classes move up by one: class 6 now has number 5 and class 12 has
    // 11. The classes of the school not on show are renumbered too.
    EXPECT_EQ(columnTexts(db(), "SELECT 班级 FROM Bjxxb ORDER BY CAST(序号 AS INTEGER)"),
              (QStringList{"1", "2", "3", "4", "6", "7", "8", "9", "10", "11", "12"}));
    // The grid keeps its filter after the delete and shows the new numbers: classes 7, 9 and 11
    // now have 6, 8 and 10.
    EXPECT_EQ(shownColumn("班级"), (QStringList{"1", "3", "7", "9", "11"}));
    EXPECT_EQ(shownColumn("序号"), (QStringList{"1", "3", "6", "8", "10"}));
    EXPECT_EQ(boxText("学校"), "");
    EXPECT_TRUE(enabled("Command3"));
    // Five rows remain, but the caption keeps the count of the find.
    EXPECT_EQ(caption(), "共有记录：6条。");

    // No class is current after a delete: modify writes nothing.
    fillBoxes("四中", "9");
    // Earlier messages are dropped so that the next check sees just what the modify says.
    dialogs.clear();
    click("Command5");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join("/").toStdString();
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Bjxxb WHERE 学校 = '四中'").toInt(), 0);
}

TEST_F(ClassWindow, FindsModifyAndQuotedNames)
{
    insertTwelve();
    open();
    setCombo("Combo1", "全部");
    setCombo("Combo2", "3");
    click("Command1");
    // 全部 for the school shows every class, even though the class box says 3.
    EXPECT_EQ(shown().rowCount(), 12);
    EXPECT_EQ(caption(), "共有记录：12条。");

    // The class list holds the classes of the school in the school box.
    setCombo("Combo1", "二中");
    // The list is refilled when the box gains focus. The event is sent directly, so the test does
    // not depend on the window really being active.
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(child<QComboBox>("Combo2"), &focus);
    auto *classes = child<QComboBox>("Combo2");
    QStringList items;
    for (int i = 0; i < classes->count(); ++i)
        items << classes->itemText(i);
    // The entries follow 全部 in numeric order, 10 after 8.
    EXPECT_EQ(items, (QStringList{"全部", "2", "4", "6", "8", "10", "12"}));

    // A find that matches nothing leaves the grid, and the rows on show take no edits.
    setCombo("Combo1", "九中");
    click("Command1");
    EXPECT_EQ(shown().rowCount(), 12);
    EXPECT_EQ(caption(), "共有记录：12条。");
    click("Command5");
    // Neither the failed find nor the modify after it says anything.
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // Add a school whose name holds a quote, find it, modify it, delete it.
    click("Command10");
    // A quote would end the text early in SQL put together from strings, so this name is taken
    // through adding, finding, modifying and deleting.
    fillBoxes("O'Neil", "1");
    click("Command3");
    setCombo("Combo1", "O'Neil");
    setCombo("Combo2", "1");
    click("Command1");
    ASSERT_EQ(shownColumn("学校"), QStringList{"O'Neil"});
    type("学生基数", "55");
    // No row is picked first: the find leaves its match current, and that is the class modified.
    click("Command5");
    EXPECT_EQ(dialogs.last().text, "修改成功！");
    EXPECT_EQ(shownColumn("学生基数"), QStringList{"55"});
    // Exactly one row has 55, so the modify did not reach the other classes.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Bjxxb WHERE 学生基数 = 55").toInt(), 1);
    dialogs.answer(DialogService::Answer::Yes);
    click("Command4");
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Bjxxb WHERE 学校 = ?", {"O'Neil"}).toInt(), 0);
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Bjxxb").toInt(), 12);
}

TEST_F(ClassWindow, NavigationButtons)
{
    insertTwelve();
    open();
    // Command9 goes to the last class, Command6 to the first, Command7 one back and Command8 one
    // on. The button for an end is off while that end is current.
    click("Command9");
    EXPECT_EQ(boxText("班级"), "12");
    EXPECT_TRUE(enabled("Command6"));
    EXPECT_FALSE(enabled("Command9"));
    click("Command7");
    EXPECT_EQ(boxText("班级"), "11");
    EXPECT_TRUE(enabled("Command9"));
    click("Command6");
    EXPECT_EQ(boxText("班级"), "1");
    EXPECT_FALSE(enabled("Command6"));
    click("Command8");
    EXPECT_EQ(boxText("班级"), "2");
    EXPECT_TRUE(enabled("Command6"));
    // From class 2 the first click reaches class 1, and the second has nowhere to go.
    click("Command7");
    click("Command7"); // runs past the first row
    EXPECT_EQ(boxText("班级"), "1");
    EXPECT_FALSE(enabled("Command6"));
    // Unlike the button for the first class, the one for stepping back stays on at the start.
    EXPECT_TRUE(enabled("Command7"));
}

TEST_F(ClassWindow, ValidationWithoutScoresAsksToEnterThem)
{
    insertClass(db(), "1", "一中", "1", 50, 48, 30);
    // Gives both tables a count of sitters, 30 and 7, so that an unwanted recount to zero or empty
    // would show.
    ASSERT_TRUE(db().exec("INSERT INTO BBjxxb VALUES ('1', '一中', '1', 7)").ok());
    open();
    click("Command12");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.last().text, "没有任何分数，无法得到实际参考人数！\r\n\r\n现在要导入分数吗！");
    EXPECT_EQ(dialogs.last().icon, DialogService::Icon::Warning);
    EXPECT_EQ(dialogs.last().buttons, DialogService::Buttons::YesNo);
    EXPECT_EQ(dialogs.last().title, "温馨提示");
    // Without scores the recount must not run: both stored counts stay, and the window stays open
    // as no Yes was given.
    EXPECT_EQ(scalar(db(), "SELECT 参考人数 FROM Bjxxb").toInt(), 30);
    EXPECT_EQ(scalar(db(), "SELECT 参考人数 FROM BBjxxb").toInt(), 7);
    EXPECT_NE(windows::findOpen("Form3"), nullptr);

    // With Yes the editor closes and the score window, Form10, takes over.
    dialogs.answer(DialogService::Answer::Yes);
    click("Command12");
    EXPECT_EQ(windows::findOpen("Form3"), nullptr);
    EXPECT_NE(windows::findOpen("Form10"), nullptr);
}

TEST_F(ClassWindow, ValidationListsTheBreachesThenReloadsWhenAllIsRight)
{
    {
        // The block ends the transaction before the window opens and reads the classes.
        Transaction tx(db());
        for (int c = 1; c <= 4; ++c)
            insertClass(db(), QString::number(c), "一中", QString::number(c), 50, c == 4 ? 52 : 48, {},
                        {"张", "李", "王", "赵"});
        // Class 1: 45 sitters keep the rule; 2 and 3: 50 sitters > 48; 4: 52 > 50.
        const int sitters[] = {45, 50, 50, 0};
        // A student number starts with the class number, so it is unique across classes: class 2
        // runs from 20 to 249. Class 4 gets no scores at all.
        for (int c = 1; c <= 4; ++c)
            for (int i = 0; i < sitters[c - 1]; ++i)
                insertScore(db(), "一中", QString::number(c), QString("%1%2").arg(c).arg(i), "生", {80.0, 80.0, 80.0});
        ASSERT_TRUE(tx.commit().ok());
    }
    open();
    QAbstractItemModelTester tester(grid()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    click("Command12");
    EXPECT_EQ(caption(), "人数不符合逻辑的记录共有：3 条！");
    EXPECT_EQ(shownColumn("班级"), (QStringList{"2", "3", "4"}));
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QStringList lines = dialogs.last().text.split("\r\n\r\n");
    EXPECT_EQ(lines,
              (QStringList{"有 3 个班的人数逻辑关系不正确，", "正确的关系应该是：", "学生基数>=参评人数>=参考人数，",
                           "1：你可以在当前窗口中修改学生基数或参评人数，", "2：也可以在分数总表中删除参考名单。",
                           "在分数录入窗口中按学校、班级和排序条件", "查找对应班级学生，然后删除。",
                           "请确定后点击下面：[ 删除多余参考名单 ] 按钮进入操作。"}));
    EXPECT_EQ(dialogs.last().title, "验证结果提示");
    EXPECT_EQ(dialogs.last().icon, DialogService::Icon::Warning);
    EXPECT_TRUE(enabled("Command13"));
    EXPECT_TRUE(enabled("Command14"));
    EXPECT_EQ(boxText("班级"), "2"); // the boxes show the current listed class

    // Correct the listed classes in place, then validate again.
    for (int row = 0; row < 3; ++row) {
        // The corrected classes stay listed until the next validation, so the row numbers hold
        // during the loop. 60 >= 55 >= 50 then satisfies the rule for each of them.
        pick(row);
        type("学生基数", "60");
        type("参评人数", "55");
        if (boxText("参考人数").isEmpty()) // a class without scores has none; the recount sets it
            type("参考人数", "0");
        click("Command5");
        EXPECT_EQ(dialogs.last().text, "修改成功！");
    }
    click("Command12");
    EXPECT_EQ(dialogs.last().text, "恭喜你！人数逻辑关系正确！可以行统计分析了。");
    EXPECT_EQ(dialogs.last().icon, DialogService::Icon::Information);
    EXPECT_EQ(caption(), "共有记录：4 条！");
    EXPECT_FALSE(enabled("Command13"));
    EXPECT_FALSE(enabled("Command14"));
    // Validation counts the sitters anew from the scores, so the 0 typed for class 4 is replaced
    // by empty.
    EXPECT_EQ(columnTexts(db(), "SELECT 参考人数 FROM Bjxxb ORDER BY rowid"), (QStringList{"45", "50", "50", ""}));

    // Another breach: the delete-surplus button leads to the score window.
    ASSERT_TRUE(db().exec("UPDATE Bjxxb SET 参评人数 = 40 WHERE 班级 = '1'").ok());
    click("Command12");
    EXPECT_EQ(caption(), "人数不符合逻辑的记录共有：1 条！");
    click("Command14");
    EXPECT_EQ(windows::findOpen("Form3"), nullptr);
    EXPECT_NE(windows::findOpen("Form10"), nullptr);
}

TEST_F(ClassWindow, ImportHandsOverAndALostClassTableClosesTheWindow)
{
    open();
    click("Command13");                      // the grid export
    EXPECT_TRUE(dialogs.messages.isEmpty()); // disabled until a validation lists breaches
    click("Command2");
    EXPECT_EQ(windows::findOpen("Form3"), nullptr);

    open();
    ASSERT_TRUE(db().exec("DROP TABLE Bjxxb").ok());
    // The notice makes the open window look at the database again; with its table gone it closes.
    store.session().notifyDatabaseReplaced();
    EXPECT_EQ(windows::findOpen("Form3"), nullptr);
    // Closing for this reason leads to no score window, unlike the hand-over by Command14 in the
    // test above.
    EXPECT_EQ(windows::findOpen("Form10"), nullptr);
}
