/*
 * Drives the score entry window through its own widgets and checks the rows, captions, boxes and
 * dialogs it shows, together with what reaches the Fszb table. The fixture stores four score rows
 * before a test opens the window, and the tests then set boxes and combos by name, click buttons
 * and read the grid back through its model. Dialog answers are scripted before the click that asks
 * the question. Captions are compared word for word, because the load and the searches write
 * different ones and the text shows which of them wrote last.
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

class ScoreWindow : public WindowTest<>
{
  protected:
    void SetUp() override
    {
        // The subjects come first, because the score rows inserted below carry one value for each
        // of the three subjects.
        setUpSubjects(store, threeSubjects());
        Transaction tx(db());
        insertClass(db(), "1", "一中", "1", 50, 48);
        insertClass(db(), "2", "一中", "2", 50, 48);
        // The rows go in out of exam number order (1003, 1001, 1002, 2001), so a sorted listing
        // can be told from one in insertion order.
        insertScore(db(), "一中", "1", "1003", "丙", {100.0, 90.0, 80.0});
        insertScore(db(), "一中", "1", "1001", "甲", {60.5, 70.0, 50.0});
        // 乙 has no 数学 score. The row serves to show how a missing score affects the total and the
        // sorting.
        insertScore(db(), "一中", "2", "1002", "乙", {120.0, QVariant(), 90.0});
        // This school has a score row but no class row, and the load test expects Combo1 not to
        // list it. Tests type the name instead.
        insertScore(db(), "O'Neil", "1", "2001", "丁", {140.0, 140.0, 99.5});
        ASSERT_TRUE(tx.commit().ok());
    }

    void open() { openWindow(windows::openScoreEditor, "Form10"); }
    void type(const QString &box, const QString &text) { child<QLineEdit>(box)->setText(text); }
    QString boxText(const QString &box) { return child<QLineEdit>(box)->text(); }
    // Sets the edit text directly, so a test can enter a value that is not in the list, such as
    // "O'Neil" or "九中".
    void setCombo(const QString &name, const QString &text) { child<QComboBox>(name)->setEditText(text); }
    QStringList comboItems(const QString &name)
    {
        // The focus event is sent by hand, so a list that is filled on focus is current before it
        // is read, and the window need not be active.
        auto *box = child<QComboBox>(name);
        QFocusEvent focus(QEvent::FocusIn);
        QApplication::sendEvent(box, &focus);
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
    QString caption() { return child<QLabel>("DataGrid1Caption")->text(); }
    QTableView *grid() { return child<QTableView>("DataGrid1"); }
    // The cast is unchecked: it holds as long as the grid shows a RecordSetModel directly, with no
    // proxy model in between.
    RecordSetModel *model() { return static_cast<RecordSetModel *>(grid()->model()); }
    QStringList shownColumn(const QString &column)
    {
        // The record set gives the row count and the column's position, but the values come from
        // the model's display data. A missing value is therefore compared as the text the grid
        // shows, an empty string.
        const RecordSet &rows = model()->recordSet();
        QStringList out;
        for (int i = 0; i < rows.rowCount(); ++i)
            out << model()->data(model()->index(i, rows.columnIndex(column))).toString();
        return out;
    }
    void pick(int row)
    {
        grid()->selectionModel()->setCurrentIndex(grid()->model()->index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    void fillBoxes(const QStringList &texts)
    {
        const QStringList boxes{"学校", "班级", "考号", "姓名", "语文", "数学", "英语"};
        // value(i) gives an empty string past the end of the list, so a short list empties the
        // remaining boxes.
        for (int i = 0; i < boxes.size(); ++i)
            type(boxes[i], texts.value(i));
    }
};

} // namespace

TEST_F(ScoreWindow, LoadShowsScoreBoxesAndTheListingWithTotals)
{
    open();
    EXPECT_EQ(window->windowTitle(), "分数录入");
    // Starting at -1 lets the first box sit at x = 0. From there on each box must lie further
    // right than the one before.
    int previousLeft = -1;
    for (const QString &name : QStringList{"学校", "班级", "考号", "姓名", "语文", "数学", "英语"}) {
        // mapTo needs an ancestor of the box as its target. Using Frame3 for all of them makes the
        // positions comparable even if the boxes have different parents.
        const int left = child(name)->mapTo(child("Frame3"), QPoint()).x();
        EXPECT_GT(left, previousLeft) << name.toStdString();
        previousLeft = left;
    }
    for (const QString &subject : QStringList{"语文", "数学", "英语"}) {
        auto *label = child<QLabel>(subject + "a");
        EXPECT_EQ(label->text(), subject);
        EXPECT_LT(label->y(), child(subject)->y());
    }
    EXPECT_EQ(model()->recordSet().columns(),
              (QStringList{"学校", "班级", "考号", "姓名", "语文", "数学", "英语", "总分"}));
    EXPECT_EQ(caption(), "共有记录：4 条！");
    EXPECT_EQ(shownColumn("考号"), (QStringList{"1001", "1002", "1003", "2001"}));
    // In exam number order: 60.5 + 70 + 50 = 180.5 for 甲, an empty total for 乙 because one score
    // is missing, 270 for 丙 and 379.5 for 丁.
    EXPECT_EQ(shownColumn("总分"), (QStringList{"180.5", "", "270", "379.5"}));
    EXPECT_EQ(boxText("姓名"), "甲");
    EXPECT_EQ(boxText("语文"), "60.5");
    EXPECT_FALSE(child<QPushButton>("Command3")->isEnabled());
    EXPECT_EQ(comboItems("Combo1"), (QStringList{"全部", "一中"}));
}

TEST_F(ScoreWindow, FindByConditionInTheThreeOrders)
{
    open();
    // In Fatal mode a broken model rule ends the run at once, so the row changes made by the
    // searches below are checked as they happen.
    QAbstractItemModelTester tester(grid()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    setCombo("Combo5", "按总分降序");
    setCombo("Combo2", "2"); // ignored while the school is "全部"
    click("Command1");
    // Descending totals are 379.5, 270 and 180.5; the missing total comes last. In the ascending
    // search below it comes first.
    EXPECT_EQ(shownColumn("姓名"), (QStringList{"丁", "丙", "甲", "乙"}));
    EXPECT_EQ(caption(), "共有记录：4条。");
    setCombo("Combo5", "按总分升序");
    setCombo("Combo1", "一中");
    setCombo("Combo2", "全部");
    click("Command1");
    EXPECT_EQ(shownColumn("姓名"), (QStringList{"乙", "甲", "丙"}));
    EXPECT_EQ(caption(), "共有记录：3条。");
    setCombo("Combo5", "默认");
    setCombo("Combo2", "1");
    click("Command1");
    EXPECT_EQ(shownColumn("考号"), (QStringList{"1001", "1003"}));
    setCombo("Combo5", "按姓名");
    setCombo("Combo1", "全部");
    click("Command1");
    // This text is none of the three orders used above, and the rows come back as SetUp inserted
    // them.
    EXPECT_EQ(shownColumn("考号"), (QStringList{"1003", "1001", "1002", "2001"}));

    // The name list: the students of the school and class in the boxes.
    setCombo("Combo1", "一中");
    setCombo("Combo2", "1");
    EXPECT_EQ(comboItems("Combo3"), (QStringList{"全部", "丙", "甲"}));
    setCombo("Combo3", "甲");
    click("Command1");
    EXPECT_EQ(shownColumn("考号"), QStringList{"1001"});
    setCombo("Combo1", "全部");
    EXPECT_EQ(comboItems("Combo3"), QStringList{"全部"});

    // A school with a quote is found like any other.
    setCombo("Combo1", "O'Neil");
    // Class and name narrow the search as well, so both are set back to "全部" before the school is
    // tested by itself.
    setCombo("Combo2", "全部");
    setCombo("Combo3", "全部");
    click("Command1");
    EXPECT_EQ(shownColumn("姓名"), QStringList{"丁"});

    // Nothing found: the grid keeps its rows, which then take no edits.
    setCombo("Combo1", "九中");
    click("Command1");
    EXPECT_EQ(shownColumn("姓名"), QStringList{"丁"});
    EXPECT_EQ(caption(), "共有记录：1条。");
    click("Command5");
    click("Command4");
    // The list was not cleared in this test, so it also shows that none of the searches raised a
    // dialog. Delete did not even ask its question.
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ScoreWindow, FindByExamNumber)
{
    open();
    setCombo("Combo4", "");
    click("Command2");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.last().text, "请输入考号后再查询！");
    EXPECT_EQ(dialogs.last().title, "提示！");
    // This prompt text counts as no input, just like an empty box, and brings up a second message.
    setCombo("Combo4", "输入学号");
    click("Command2");
    EXPECT_EQ(dialogs.messages.size(), 2);

    // The blanks around the number are dropped before the search.
    setCombo("Combo4", " 1003 ");
    click("Command2");
    // This search lists the row without the 总分 column that the other listings have.
    EXPECT_EQ(model()->recordSet().columns(), (QStringList{"学校", "班级", "考号", "姓名", "语文", "数学", "英语"}));
    EXPECT_EQ(shownColumn("姓名"), QStringList{"丙"});
    EXPECT_EQ(caption(), "共有记录：1条。");
    EXPECT_EQ(boxText("姓名"), "丙");

    setCombo("Combo4", "9999");
    click("Command2");
    // Unlike the search by condition, a number that is not found empties the grid, while caption
    // and boxes keep the previous hit.
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_EQ(caption(), "共有记录：1条。");
    EXPECT_EQ(boxText("姓名"), "丙");
}

TEST_F(ScoreWindow, AddModifyAndDelete)
{
    open();
    QAbstractItemModelTester tester(grid()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    click("Command10");
    EXPECT_TRUE(child<QPushButton>("Command3")->isEnabled());
    EXPECT_EQ(boxText("考号"), "");
    // Adding needs all the boxes filled. Modify, further down, accepts an empty score.
    fillBoxes({"一中", "1", "1001", "甲二", "90", "", "80"});
    click("Command3");
    EXPECT_EQ(dialogs.last().text, "有字段为空！");
    EXPECT_EQ(dialogs.last().title, "提示！");
    fillBoxes({"一中", "1", "1001", "甲二", "90", "95.55", "80"});
    click("Command3");
    EXPECT_EQ(dialogs.last().text, "“数学”的分数必须是 0 到 150 之间的数字，最多一位小数；缺考请填“缺考”！");
    EXPECT_EQ(dialogs.last().title, "对不起！");
    // The name has seven characters, one more than allowed.
    fillBoxes({"一中", "1", "1001", "欧阳一二三四五", "90", "95.5", "80"});
    click("Command3");
    EXPECT_EQ(dialogs.last().text, "“姓名”的内容太长，最多只能有 6 个字符！");
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Fszb").toInt(), 4);

    // A second student with exam number 1001 is accepted and joins the end of the rows.
    const int shownBefore = int(dialogs.messages.size());
    fillBoxes({"一中", "1", "1001", "甲二", "90", "95.5", "80"});
    click("Command3");
    EXPECT_EQ(dialogs.messages.size(), shownBefore);
    EXPECT_EQ(shownColumn("姓名"), (QStringList{"甲", "乙", "丙", "丁", "甲二"}));
    // 90 + 95.5 + 80 = 265.5.
    EXPECT_EQ(shownColumn("总分").last(), "265.5");
    // The caption still has the count from the load, although the grid now has five rows.
    EXPECT_EQ(caption(), "共有记录：4 条！");
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Fszb WHERE 考号 = '1001'").toInt(), 2);

    // Modify with an empty score box stores a missing score on that row alone.
    type("英语", "");
    click("Command5");
    EXPECT_EQ(dialogs.last().text, "修改成功！");
    EXPECT_EQ(shownColumn("总分").last(), "");
    EXPECT_EQ(columnTexts(db(), "SELECT 姓名 FROM Fszb WHERE 英语 IS NULL"), QStringList{"甲二"});
    // The word 缺考 typed into a score box stores an empty score too.
    type("数学", " 缺考 ");
    click("Command5");
    EXPECT_EQ(dialogs.last().text, "修改成功！");
    // 乙 lacks 数学 too but has an 英语 score, so the second condition leaves that row out. The 英语 box
    // is still empty from the step before.
    EXPECT_EQ(columnTexts(db(), "SELECT 姓名 FROM Fszb WHERE 数学 IS NULL AND 英语 IS NULL"), QStringList{"甲二"});

    // Delete: No keeps the row, Yes removes exactly the current one.
    pick(0);
    dialogs.answer(DialogService::Answer::No);
    click("Command4");
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM Fszb").toInt(), 5);
    dialogs.answer(DialogService::Answer::Yes);
    click("Command4");
    EXPECT_EQ(dialogs.last().text, "删除成功！");
    // Both rows had number 1001, so a delete by exam number would have removed 甲二 as well.
    EXPECT_EQ(columnTexts(db(), "SELECT 姓名 FROM Fszb WHERE 考号 = '1001'"), QStringList{"甲二"});
    EXPECT_EQ(shownColumn("姓名"), (QStringList{"乙", "丙", "丁", "甲二"}));
    EXPECT_EQ(boxText("姓名"), "");
    EXPECT_EQ(caption(), "共有记录：4 条！");
    click("Command8"); // goes on to the row that followed the deleted one
    EXPECT_EQ(boxText("姓名"), "乙");
}

TEST_F(ScoreWindow, ButtonsHandOverToTheOtherWindows)
{
    open();
    click("Command13");
    EXPECT_EQ(windows::findOpen("Form10"), nullptr);
    EXPECT_NE(windows::findOpen("Form3"), nullptr);
    // Each of these buttons closes Form10, so it has to be opened again before the next click.
    open();
    click("Command11");
    EXPECT_EQ(windows::findOpen("Form10"), nullptr);
    open();
    click("Command12");
    EXPECT_EQ(windows::findOpen("Form10"), nullptr);
}
