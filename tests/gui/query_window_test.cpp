/*
 * Drives the query window through its boxes and buttons and holds the grid against SQL on the same
 * store and against the `query` command, which has to give the same rows, order and messages. A
 * test prepares the store first and opens the window afterwards, because the lists of subjects and
 * schools are expected to be there at once. querySubject() and querySchool() fill one group of
 * boxes and click its button; the result is then read from shown(), caption() and exportEnabled(),
 * or from the messages in `dialogs`.
 */
#include "EditingData.h"
#include "GaokaoRegion.h"
#include "gui/ScriptedDialogs.h"
#include "gui/WindowTest.h"

#include "app/gui/MainWindow.h"
#include "exchange/OfficeVersion.h"
#include "store/Database.h"
#include "ui/RecordSetModel.h"
#include "ui/Windows.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// The window and the command use this one text both for a missing table and for a query that finds
// no rows.
const QString Missing = QStringLiteral("没有数据！");
const QStringList SchoolItems{"个人总分名次", "校总分生均分", "班总分生均分", "校总分分数段人数", "班总分分数段人数"};

class QueryWindowTest : public WindowTest<>
{
  protected:
    // A small region from demo, analysed in full.
    void analysedRegion()
    {
        // The command writes into the store's own directory, so the window later reads what it
        // made. 270 students in 3 schools of 3 classes are 30 to a class, and the row counts
        // expected below rest on these numbers.
        const CliRun demo = runCli(store.dir(), {"demo", "--schools", "3", "--classes", "3", "--students", "270"});
        ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    }

    void open() { openWindow(windows::openQuery, "Form9"); }
    QComboBox *combo(const QString &name) { return child<QComboBox>(name); }
    QStringList entries(const QString &name)
    {
        QStringList out;
        for (int i = 0; i < combo(name)->count(); ++i)
            out << combo(name)->itemText(i);
        return out;
    }
    // setEditText() types without choosing an entry, so a text that is not in the list can be
    // tried as well. It works only on an editable box; on others Qt ignores the call and the old
    // text would stay.
    void set(const QString &name, const QString &text) { combo(name)->setEditText(text); }
    bool exportEnabled() { return child<QPushButton>("Command5")->isEnabled(); }
    QString caption() { return child<QLabel>("DataGrid1Caption")->text(); }
    QTableView *grid() { return child<QTableView>("DataGrid1"); }
    // The cast holds only while the grid shows a RecordSetModel directly; a sorting proxy in
    // between would break it. The next query changes what is read here, so a test that compares
    // across queries keeps a copy.
    const RecordSet &shown() { return static_cast<RecordSetModel *>(grid()->model())->recordSet(); }

    void querySubject(const QString &subject, const QString &item)
    {
        set("Combo1", subject);
        set("Combo4", item);
        click("Command10");
    }
    void querySchool(const QString &item, const QString &school = "全部", const QString &className = "全部")
    {
        set("Combo2", school);
        set("Combo3", className);
        set("Combo5", item);
        click("Command4");
    }
    // The last message was "没有数据！" in its one form.
    void expectNoData()
    {
        // Keeps last() from being read when there is no message. ASSERT leaves only this helper,
        // and the calling test goes on.
        ASSERT_FALSE(dialogs.messages.isEmpty());
        EXPECT_EQ(dialogs.last().text, Missing);
        EXPECT_TRUE(dialogs.last().title.isEmpty());
        EXPECT_EQ(dialogs.last().icon, DialogService::Icon::None);
        EXPECT_EQ(dialogs.last().buttons, DialogService::Buttons::Ok);
    }
};

// Rows as CSV lines, the way `query` and `dump` print them.
QStringList csvLines(const RecordSet &rows)
{
    // A missing value becomes an empty field. A double is written with the fewest digits that read
    // back as the same number, so 340.0 gives 340 and 351.67 stays as it is.
    auto text = [](const QVariant &v) {
        if (v.isNull())
            return QString();
        if (v.typeId() == QMetaType::Double)
            return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        return v.toString();
    };
    QStringList lines{rows.columns().join(',')};
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList fields;
        for (int c = 0; c < rows.columnCount(); ++c)
            fields << text(rows.value(r, c));
        lines << fields.join(',');
    }
    return lines;
}

} // namespace

// Each case is read three ways, by SQL, in the window and by the command, and all three must agree
// line by line, header included. Comparing the lines in sequence checks the order of the rows as
// well as their content.
TEST_F(QueryWindowTest, EveryItemShowsTheTableAsTheCommandLinePrintsIt)
{
    analysedRegion();
    open();
    EXPECT_EQ(window->windowTitle(), "数据查询");
    EXPECT_EQ(entries("Combo1"),
              (QStringList{"全部", "语文", "数学", "英语", "物理", "化学", "生物", "政治", "历史", "地理"}));
    EXPECT_EQ(entries("Combo2"), (QStringList{"全部", "城关中学", "实验中学", "第一中学"}));
    EXPECT_EQ(combo("Combo1")->currentText(), "请选择科目");
    EXPECT_EQ(combo("Combo5")->currentText(), "请选择查询项目");

    struct Case
    {
        bool bySubject;
        QString item;
        QString choice; // subject, or school
        QString className;
        QString sql;
        QVariantList params;
    };
    // `x IS NULL` is 0 for ranked rows and 1 for the others, so rows without a rank sort last, and
    // rowid settles ties. The SQL also shows which choices count: 校总分生均分 with 1班 filters by school
    // alone, 班总分生均分 with an empty class lists all classes of the school, and 片内两率一分 is in rank
    // order only for 全部.
    const Case cases[] = {
        {true, "片内两率一分", "语文", {}, "SELECT * FROM Pllyfb WHERE 科目 = '语文' ORDER BY rowid", {}},
        {true, "片内两率一分", "全部", {}, "SELECT * FROM Pllyfb ORDER BY 平均分排名 IS NULL, 平均分排名, rowid", {}},
        {true,
         "学校两率一分",
         "数学",
         {},
         "SELECT * FROM Xllyfb WHERE 科目 = '数学' ORDER BY 平均分排名 IS NULL, 平均分排名, rowid",
         {}},
        {true,
         "班级两率一分",
         "英语",
         {},
         "SELECT * FROM Bllyfb WHERE 科目 = '英语' ORDER BY 平均分排名 IS NULL, 平均分排名, rowid",
         {}},
        {true, "教师两率一分", "全部", {}, "SELECT * FROM Jllyfb ORDER BY 平均分排名 IS NULL, 平均分排名, rowid", {}},
        {true, "学生单科排名", "物理", {}, "SELECT * FROM 物理单科排名表 ORDER BY 片名次 IS NULL, 片名次, rowid", {}},
        {true, "单科分段人数", "数学", {}, "SELECT * FROM 数学单科分段人数表 ORDER BY rowid", {}},
        {false, "个人总分名次", "全部", "1班", "SELECT * FROM Zfmcb ORDER BY 片名次 IS NULL, 片名次, rowid", {}},
        {false,
         "个人总分名次",
         "城关中学",
         "2班",
         "SELECT * FROM Zfmcb WHERE 学校 = '城关中学' AND 班级 = '2班' ORDER BY 片名次 IS NULL, 片名次, rowid",
         {}},
        {false,
         "校总分生均分",
         "实验中学",
         "1班",
         "SELECT * FROM Xzfsjfb WHERE 学校 = '实验中学' ORDER BY 平均分排名 IS NULL, 平均分排名, rowid",
         {}},
        {false,
         "班总分生均分",
         "全部",
         "全部",
         "SELECT * FROM Bzfsjfb ORDER BY 平均分排名 IS NULL, 平均分排名, rowid",
         {}},
        {false,
         "班总分生均分",
         "第一中学",
         "",
         "SELECT * FROM Bzfsjfb WHERE 学校 = '第一中学' ORDER BY 平均分排名 IS NULL, 平均分排名, rowid",
         {}},
        {false, "校总分分数段人数", "全部", "全部", "SELECT * FROM XZffdfstjb ORDER BY rowid", {}},
        {false,
         "班总分分数段人数",
         "城关中学",
         "3班",
         "SELECT * FROM Zffdfstjb WHERE 学校 = '城关中学' AND 班级 = '3班' ORDER BY rowid",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.item + " " + c.choice + " " + c.className).toStdString());
        dialogs.clear();
        if (c.bySubject)
            querySubject(c.choice, c.item);
        else
            querySchool(c.item, c.choice, c.className);
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(' ').toStdString();

        RecordSet expected;
        ASSERT_TRUE(db().query(c.sql, c.params, &expected).ok());
        // Two empty results would agree without proving anything.
        ASSERT_GT(expected.rowCount(), 0);
        const QStringList expectedLines = csvLines(expected);
        EXPECT_EQ(csvLines(shown()), expectedLines);

        QStringList args{"query", c.bySubject ? "subject" : "school", c.item};
        if (c.bySubject)
            args << c.choice;
        else
            args << "--school" << c.choice << "--class" << c.className;
        const CliRun cli = runCli(store.dir(), args);
        EXPECT_EQ(cli.exitCode, 0) << cli.err.toStdString();
        // The command ends its lines with CR LF; trimming removes the last one, which would
        // otherwise add an empty line to the split.
        EXPECT_EQ(cli.out.trimmed().split("\r\n"), expectedLines);

        // The first column of the 两率一分 tables is hidden in the view only. It stays in the model,
        // so the comparison above still covers it.
        const bool rates = c.item.endsWith("两率一分");
        EXPECT_EQ(grid()->isColumnHidden(0), rates);
        for (int column = 1; column < shown().columnCount(); ++column)
            EXPECT_FALSE(grid()->isColumnHidden(column)) << column;
        EXPECT_EQ(caption(),
                  QString("共有记录：%1%2").arg(expected.rowCount()).arg(c.item == "个人总分名次" ? "条！" : "条。"));
        EXPECT_TRUE(exportEnabled());
    }

    // "全部" lists every subject's rows together, by the rank column alone.
    querySubject("全部", "学校两率一分");
    // 9 subjects in 3 schools make the 27 rows expected below. A missing rank would read as 0 and
    // fail the comparison after any ranked row.
    const int rank = shown().columnIndex("平均分排名");
    QStringList subjects;
    for (int row = 0; row < shown().rowCount(); ++row) {
        if (row > 0) {
            EXPECT_LE(shown().value(row - 1, rank).toInt(), shown().value(row, rank).toInt());
        }
        subjects << shown().text(row, "科目");
    }
    EXPECT_EQ(shown().rowCount(), 27);
    // Grouped by subject, the list would begin with 语文 for all three schools. The size is checked
    // first because a shorter list would differ from the three names anyway.
    EXPECT_EQ(subjects.mid(0, 3).size(), 3);
    EXPECT_NE(subjects.mid(0, 3), (QStringList{"语文", "语文", "语文"})); // not grouped by subject
}

// Lists ordered by a rank begin with a 1 and put the rows without a rank
// (缺考：不排名) after every ranked row.
void expectRankedFirstEmptyLast(const QStringList &csv, const QString &rankColumn)
{
    ASSERT_GT(csv.size(), 1);
    // A column that is not in the header gives -1, which the next check stops before it is used as
    // an index.
    const int column = int(csv.first().split(',').indexOf(rankColumn));
    ASSERT_GE(column, 0) << csv.first().toStdString();
    EXPECT_EQ(csv[1].split(',').value(column), "1") << csv[1].toStdString();
    // Counts the rows without a rank seen so far; it must still be 0 at every ranked row, so one
    // ranked row after an empty one is enough to fail.
    int empty = 0;
    for (qsizetype line = 1; line < csv.size(); ++line) {
        const QString rank = csv[line].split(',').value(column);
        if (rank.isEmpty())
            ++empty;
        else
            EXPECT_EQ(empty, 0) << "ranked after an empty rank: " << csv[line].toStdString();
    }
    // Without such a row the order check above would pass on any list.
    EXPECT_GT(empty, 0) << "the region has rows without a rank";
}

// Takes a score from three students and analyses again, since the ranking tables are made by the
// analysis and do not follow a change in Fszb by themselves. The command's lists are checked first
// and then serve as the measure for the window.
TEST_F(QueryWindowTest, RowsWithoutARankComeLast)
{
    analysedRegion();
    // Students absent from 语文: no 语文 score and no total.
    ASSERT_TRUE(db().exec("UPDATE Fszb SET 语文 = NULL WHERE rowid IN (5, 77, 201)").ok());
    const CliRun analyze = runCli(store.dir(), {"analyze"});
    ASSERT_EQ(analyze.exitCode, 0) << analyze.err.toStdString();

    const CliRun totals = runCli(store.dir(), {"query", "school", "个人总分名次", "--school", "全部"});
    ASSERT_EQ(totals.exitCode, 0) << totals.err.toStdString();
    expectRankedFirstEmptyLast(totals.out.trimmed().split("\r\n"), "片名次");
    const CliRun chinese = runCli(store.dir(), {"query", "subject", "学生单科排名", "语文"});
    ASSERT_EQ(chinese.exitCode, 0) << chinese.err.toStdString();
    const QStringList chineseLines = chinese.out.trimmed().split("\r\n");
    expectRankedFirstEmptyLast(chineseLines, "片名次");
    // The pattern finds lines with three empty fields before the last one. The count is compared
    // with the store and not with 3, so students who had no 语文 score before the update are allowed
    // for.
    EXPECT_EQ(chineseLines.filter(QRegularExpression(",,,,[^,]*$")).size(),
              scalar(db(), "SELECT count(*) FROM Fszb WHERE 语文 IS NULL").toInt())
        << "every student absent from 语文, without a rank";

    // The window shows the same order.
    open();
    querySchool("个人总分名次");
    expectRankedFirstEmptyLast(csvLines(shown()), "片名次");
    querySubject("语文", "学生单科排名");
    EXPECT_EQ(csvLines(shown()), chineseLines);
}

// Without subjects the school list lacks even 全部, while the subject list still has it. Every
// school item then answers with exactly one message, and the command fails with the same text.
TEST_F(QueryWindowTest, WithoutSubjectsTheSchoolListIsEmptyAndNothingIsFound)
{
    open();
    EXPECT_EQ(entries("Combo1"), QStringList{"全部"});
    EXPECT_TRUE(entries("Combo2").isEmpty());
    for (const QString &item : SchoolItems) {
        SCOPED_TRACE(item.toStdString());
        dialogs.clear();
        querySchool(item);
        expectNoData();
        EXPECT_EQ(dialogs.messages.size(), 1);
    }
    const CliRun cli = runCli(store.dir(), {"query", "school", "个人总分名次"});
    EXPECT_EQ(cli.exitCode, 1);
    EXPECT_EQ(cli.err.trimmed(), Missing);
}

// An unfinished or too broad choice is refused with its own message before anything is looked up.
// The icon and title differ between the cases, so they are checked along with the text.
TEST_F(QueryWindowTest, ChoicesMissingOrTooBroadAreRefused)
{
    setUpSubjects(store, threeSubjects());
    open();
    struct Case
    {
        QString subject, subjectItem; // subject group (empty: school group with schoolItem)
        QString schoolItem;
        QString text;
        DialogService::Icon icon;
        QString title;
    };
    // The 请选择 texts stand for boxes left untouched. 全部 is refused only for the items that have a
    // table for each subject, such as 物理单科排名表: no single table would hold all subjects. An empty
    // `subject` sends the case to the school group.
    const Case cases[] = {
        {"请选择科目", "学校两率一分", {}, "请选择科目！", DialogService::Icon::None, ""},
        {"语文", "请选择查询项目", {}, "请选择查询项目！", DialogService::Icon::None, ""},
        {"全部", "学生单科排名", {}, "请选择具体科目后再查询！", DialogService::Icon::Warning, "提示"},
        {"全部", "单科分段人数", {}, "请选择具体科目后再查询！", DialogService::Icon::Warning, "提示"},
        {{}, {}, "请选择查询项目", "请选择查询项目！", DialogService::Icon::Information, "查询提示"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        dialogs.clear();
        if (c.subject.isEmpty())
            querySchool(c.schoolItem);
        else
            querySubject(c.subject, c.subjectItem);
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.last().text, c.text);
        EXPECT_EQ(dialogs.last().icon, c.icon);
        EXPECT_EQ(dialogs.last().title, c.title);
        EXPECT_EQ(dialogs.last().buttons, DialogService::Buttons::Ok);
    }
    // An item text that names nothing does nothing.
    dialogs.clear();
    querySubject("语文", "两率");
    EXPECT_TRUE(dialogs.messages.isEmpty());

    const CliRun all = runCli(store.dir(), {"query", "subject", "学生单科排名", "全部"});
    EXPECT_EQ(all.exitCode, 1);
    EXPECT_EQ(all.err.trimmed(), "请选择具体科目后再查询！");
    const CliRun unknown = runCli(store.dir(), {"query", "subject", "两率", "语文"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.startsWith("用法")) << unknown.err.toStdString();
}

// Only the two items that list whole schools switch the class box off, as a class could not narrow
// them.
TEST_F(QueryWindowTest, TheClassBoxIsOnlyOffForTheSchoolItems)
{
    setUpSubjects(store, threeSubjects());
    open();
    for (const QString &item : SchoolItems) {
        set("Combo5", item);
        EXPECT_EQ(combo("Combo3")->isEnabled(), item != "校总分生均分" && item != "校总分分数段人数")
            << item.toStdString();
    }
}

// Typing a school does not load its classes; the class box does so when it gets the focus. Names
// are compared and listed without outer spaces, so the two spellings of 一中 with spaces make one
// entry.
TEST_F(QueryWindowTest, TheClassListFollowsTheSchoolWhenItGetsTheFocus)
{
    setUpSubjects(store, threeSubjects());
    insertClass(db(), "1", " 一中 ", " 1 ", 50, 48);
    insertClass(db(), "2", " 一中 ", "2", 50, 48);
    insertClass(db(), "3", "二中", "1", 50, 48);
    open();
    EXPECT_EQ(entries("Combo2"), (QStringList{"全部", "一中", "二中"}));
    set("Combo2", " 一中 ");
    // sendEvent() runs the handler before it returns, so the list can be read on the next line,
    // whether or not the window really has the focus.
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(combo("Combo3"), &focus);
    EXPECT_EQ(entries("Combo3"), (QStringList{"全部", "1", "2"}));
    EXPECT_EQ(combo("Combo3")->currentText(), "全部");
}

// The message is the same in both situations, but the button is not: a missing table leaves it as
// it was, a query without rows turns it off, and a query with rows turns it on again.
TEST_F(QueryWindowTest, AMissingTableKeepsTheExportButtonAndNoRowsDisableIt)
{
    analysedRegion();
    ASSERT_TRUE(db().exec("DROP TABLE XZffdfstjb").ok());
    ASSERT_TRUE(db().exec("DROP TABLE 数学单科分段人数表").ok());
    open();
    EXPECT_TRUE(exportEnabled()); // at open

    querySchool("校总分分数段人数");
    expectNoData();
    EXPECT_TRUE(exportEnabled());
    querySubject("数学", "单科分段人数");
    expectNoData();
    EXPECT_TRUE(exportEnabled());

    querySchool("班总分生均分", "实验中学");
    const RecordSet before = shown();
    ASSERT_EQ(before.rowCount(), 3);
    const QString beforeCaption = caption();
    dialogs.clear();
    querySchool("班总分生均分", "没有这个学校");
    expectNoData();
    EXPECT_FALSE(exportEnabled());
    EXPECT_EQ(csvLines(shown()), csvLines(before)); // the grid keeps what it showed
    EXPECT_EQ(caption(), beforeCaption);

    // A missing table leaves the disabled button disabled too.
    querySubject("数学", "单科分段人数");
    expectNoData();
    EXPECT_FALSE(exportEnabled());
    querySchool("班总分生均分");
    EXPECT_TRUE(exportEnabled());

    // Before any analysis the total-score table is missing for every item.
    ASSERT_TRUE(db().exec("DROP TABLE Zfmcb").ok());
    // Bzfsjfb still has its rows here, yet its item finds nothing either: Zfmcb must exist for all
    // five. The button was on before the loop and stays on, as with other missing tables.
    for (const QString &item : SchoolItems) {
        dialogs.clear();
        querySchool(item);
        expectNoData();
        EXPECT_TRUE(exportEnabled()) << item.toStdString();
    }
}

// Quotes and SQL typed into the boxes must be matched as plain text, whether they name a school, a
// class or a subject.
TEST_F(QueryWindowTest, TypedSubjectsSchoolsAndClassesAreOnlyValues)
{
    analysedRegion();
    ASSERT_TRUE(
        db().exec("UPDATE Zfmcb SET 学校 = 'O''Neil中学', 班级 = '1\"班' WHERE 学校 = '城关中学' AND 班级 = '1班'")
            .ok());
    // A ranking table left by a subject that is no longer in the list.
    ASSERT_TRUE(db().exec("CREATE TABLE 旧科单科排名表 AS SELECT * FROM 语文单科排名表").ok());
    open();

    querySchool("个人总分名次", "O'Neil中学", "1\"班");
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(shown().rowCount(), 30);
    EXPECT_EQ(shown().text(0, "学校"), "O'Neil中学");

    // A subject also chooses a table by name, and a table name cannot be a bound parameter, so it
    // has to be one from the list. 旧科 shows this: its ranking table exists but is not read. The
    // last text differs from 语文 by one space and is not found either.
    const QString typed[] = {"' OR '1'='1", "语文' --", "语文\"; DROP TABLE Zfmcb; --", "旧科", "语文 "};
    for (const QString &text : typed) {
        SCOPED_TRACE(text.toStdString());
        dialogs.clear();
        querySchool("个人总分名次", text, text);
        expectNoData();
        for (const QString &item : {QString("学生单科排名"), QString("单科分段人数"), QString("学校两率一分")}) {
            dialogs.clear();
            querySubject(text, item);
            expectNoData();
        }
    }
    EXPECT_TRUE(db().tableExists("Zfmcb"));
    const CliRun cli = runCli(store.dir(), {"query", "subject", "学生单科排名", "旧科"});
    EXPECT_EQ(cli.exitCode, 1);
    EXPECT_EQ(cli.err.trimmed(), Missing);
}

TEST_F(QueryWindowTest, TheMainMenuOpensOneQueryWindow)
{
    // Reports no Office version, so the result does not depend on what the machine has installed.
    setOfficeVersionProbe([]() -> std::optional<QString> { return std::nullopt; });
    setUpSubjects(store, threeSubjects());
    store.session().setUser("admin", "user");
    MainWindow main(ctx);
    main.show();
    QAction *item = main.findChild<QAction *>("Dataquiry0");
    ASSERT_NE(item, nullptr);
    item->trigger();
    // The menu opened this window, not openWindow(), so it is stored here for the helpers that
    // look up its boxes.
    window = windows::findOpen("Form9");
    ASSERT_NE(window, nullptr);
    // A modal window would keep the user from reaching the menu a second time.
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(entries("Combo1"), (QStringList{"全部", "语文", "数学", "英语"}));
    item->trigger();
    // Raised, not opened a second time.
    int open = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        open += w->objectName() == "Form9" && w->isVisible();
    EXPECT_EQ(open, 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// A window that is already open has to follow the session's notice: new lists, and a grid without
// rows or columns, so that an export has nothing to write.
TEST_F(QueryWindowTest, AReplacedDatabaseRefreshesTheListsAndEmptiesTheGrid)
{
    analysedRegion();
    open();
    querySchool("校总分生均分");
    ASSERT_EQ(shown().rowCount(), 3);

    // The subjects set up anew: the subject tables are rebuilt, the classes gone.
    ASSERT_TRUE(db().exec("DELETE FROM Kmszb").ok());
    setUpSubjects(store, threeSubjects());
    store.session().notifyDatabaseReplaced();
    EXPECT_EQ(entries("Combo1"), (QStringList{"全部", "语文", "数学", "英语"}));
    // There are subjects but no classes now, so 全部 remains; with no subjects at all this list
    // would be empty.
    EXPECT_EQ(entries("Combo2"), QStringList{"全部"});
    EXPECT_EQ(shown().columnCount(), 0);
    dialogs.clear();
    click("Command5");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.last().text, "没有可以导出的数据！");
}

// A 新高考 exam: the 类别 box narrows 个人总分名次 to one 类别, in its ranks,
// and turns the school and class averages into the 类别's rows of Lbtjb; it
// is off for the bands and hidden in an exam without 类别.
TEST_F(QueryWindowTest, ACategoryNarrowsTheTotalsOfAGaokaoExam)
{
    setUpSubjects(store, threeSubjects());
    open();
    // isVisibleTo() tells whether the box would show along with the window, so the window need not
    // be on screen.
    EXPECT_FALSE(combo("cmbCategory")->isVisibleTo(window));
    EXPECT_FALSE(child<QLabel>("lblCategoryNote")->isVisibleTo(window));
    windows::closeAllTracked();

    fillGaokaoRegion(db());
    open();
    ASSERT_TRUE(combo("cmbCategory")->isVisibleTo(window));
    EXPECT_TRUE(child<QLabel>("lblCategoryNote")->isVisibleTo(window));
    EXPECT_EQ(entries("cmbCategory"), (QStringList{"全部", "物理类", "历史类"}));
    // Finds the column by its name, because the tables behind one item differ: the school average
    // is 平均分 for one 类别 and 总分平均分 for 全部.
    const auto column = [this](const QString &name) {
        QStringList values;
        const int c = int(shown().columns().indexOf(name));
        for (int r = 0; r < shown().rowCount(); ++r)
            values << shown().value(r, c).toString();
        return values;
    };
    // Narrowing keeps the order of the full list: k01, k04, k02 stand in the same sequence under
    // 全部. k05 and k07 appear only there, since neither 类别 lists them.
    const struct
    {
        const char *category, *item, *column;
        QStringList values;
    } cases[] = {
        {"物理类", "个人总分名次", "考号", {"k01", "k04", "k02"}},
        {"历史类", "个人总分名次", "考号", {"k03", "k06"}},
        {"全部", "个人总分名次", "考号", {"k01", "k03", "k04", "k06", "k02", "k05", "k07"}},
        // 物理类: 二中 410 before 一中 (410 + 230) / 2.
        {"物理类", "校总分生均分", "平均分", {"410", "320"}},
        {"物理类", "班总分生均分", "班级", {"1班", "1班"}},
        {"全部", "校总分生均分", "总分平均分", {"351.67", "340"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.category) + " " + c.item);
        set("cmbCategory", c.category);
        querySchool(c.item);
        EXPECT_EQ(column(c.column), c.values);
    }
    set("cmbCategory", "物理类");
    // The school and the 类别 apply together, which leaves one student.
    querySchool("个人总分名次", "二中");
    EXPECT_EQ(column("类别"), QStringList({"物理类"}));
    for (const QString &item : SchoolItems) {
        set("Combo5", item);
        EXPECT_EQ(combo("cmbCategory")->isEnabled(), !item.contains("分数段")) << item.toStdString();
    }
}
