/*
 * Follows a list of subjects from its rules to the tables built from it. Names, thresholds and
 * whole lists are checked first; then buildSubjectTables recreates Fszb, Bjxxb and one ranking
 * table for each listed subject. The editing tests open Kmszb0 as a working copy of Kmszb, change
 * it row by row through row ids, and confirm it, which puts it in the place of Kmszb or refuses
 * and leaves Kmszb alone. The last tests run the subjects command, which replaces the list and
 * rebuilds the tables in one go.
 */
#include "TestData.h"

#include "editing/SubjectSetup.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"
#include "store/SubjectRules.h"
#include "store/SubjectSchema.h"

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// The last two arguments are percentages, not scores: 150 at 80 and 60 gives the thresholds 120
// and 90 that later tests expect.
SubjectList twoSubjects()
{
    return {makeSubject(QStringLiteral("语文"), 150, 80, 60), makeSubject(QStringLiteral("数学"), 150, 80, 60)};
}

// Kmszb written directly, rows in this stored order.
void writeKmszb(Database &db, const QList<QVariantList> &rows)
{
    // These inserts go around the editing functions, so only the table's own checks apply and the
    // numbers may stand in any order.
    for (const QVariantList &row : rows)
        ASSERT_TRUE(db.exec("INSERT INTO Kmszb VALUES (?, ?, ?, ?, ?)", row).ok());
}

// SQL promises no order without ORDER BY; by row id the names come in the order the rows were
// stored, whatever their numbers.
QStringList workingNames(Database &db)
{
    return columnTexts(db, "SELECT 科目名称 FROM Kmszb0 ORDER BY rowid");
}

QStringList workingNumbers(Database &db)
{
    return columnTexts(db, "SELECT 科目代码 FROM Kmszb0 ORDER BY rowid");
}

} // namespace

// ---------------------------------------------------------------- rules

TEST(SubjectRules, ThresholdsRoundHalfAwayFromZero)
{
    struct Case
    {
        int full, pct, expected;
    };
    // 150 at 85 percent is 127.5 and goes up to 128, 101 at 50 is 50.5 and gives 51, 99 at 85 is
    // 84.15 and gives 84, and 1 at 49 is 0.49 and gives 0.
    const Case cases[] = {{150, 85, 128}, {120, 85, 102}, {150, 80, 120}, {150, 60, 90}, {100, 80, 80},  {100, 60, 60},
                          {101, 50, 51},  {99, 85, 84},   {3, 50, 2},     {0, 80, 0},    {999, 99, 989}, {1, 49, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(subjectThreshold(c.full, c.pct), c.expected) << c.full << " at " << c.pct;
    const Subject s = makeSubject(QStringLiteral("物理"), 150, 85, 60);
    EXPECT_EQ(s.excellent, 128);
    EXPECT_EQ(s.pass, 90);
}

TEST(SubjectRules, NamesAreRefusedWithAReason)
{
    struct Case
    {
        QString name;
        QString messagePart; // empty: accepted
    };
    // Eleven characters are one too many. The clashing names would repeat a fixed column in a
    // table that also has a column for the subject. 任课 is refused for its teacher column: with 教师
    // added it becomes 任课教师, a fixed column of the ranking tables.
    const Case cases[] = {
        {"", "不能为空"},
        {"   ", "不能为空"},
        {" 语文", "首尾不能有空格"},
        {"语文 ", "首尾不能有空格"},
        {"语:文", "“:”"},
        {"a\\b", "“\\”"},
        {"a/b", "“/”"},
        {"a?", "“?”"},
        {"a*", "“*”"},
        {"[a", "“[”"},
        {"a]", "“]”"},
        {"a\tb", "控制字符 U+0009"},
        {QString("a") + QChar(0x7f), "控制字符 U+007F"},
        {"'ab", "单引号"},
        {"ab'", "单引号"},
        {"一二三四五六七八九十一", "最多 10 个字符"},
        {"学校", "与表中的列“学校”重名"},
        {"班级", "重名"},
        {"考号", "重名"},
        {"姓名", "重名"},
        {"序号", "重名"},
        {"班主任", "重名"},
        {"总分", "重名"},
        {"学生基数", "重名"},
        {"参评人数", "重名"},
        {"参考人数", "重名"},
        {"片名次", "重名"},
        {"任课", "任课教师列“任课教师”"},
        // Accepted: quotes inside, blanks inside, Latin letters, the full ten characters.
        {"O'Ne", ""},
        {"a\"b", ""},
        {"E n", ""},
        {"English", ""},
        {"一二三四五六七八九十", ""},
        {"语文", ""},
    };
    for (const Case &c : cases) {
        const Status s = validateSubjectName(c.name);
        // Every string contains the empty one, so accepted names need a branch of their own; the
        // contains check would pass for them whatever happened.
        if (c.messagePart.isEmpty()) {
            EXPECT_TRUE(s.ok()) << c.name.toStdString() << ": " << s.message().toStdString();
        } else {
            EXPECT_FALSE(s.ok()) << c.name.toStdString();
            EXPECT_TRUE(s.message().contains(c.messagePart))
                << c.name.toStdString() << ": " << s.message().toStdString();
        }
    }
}

TEST(SubjectRules, NamesAmongOthers)
{
    const QStringList others{"语文", "ab", "物理"};
    EXPECT_TRUE(validateSubjectName("数学", others).ok());
    // A shared beginning is no clash: the teacher columns would be 语教师 and 语文教师.
    EXPECT_TRUE(validateSubjectName("语", others).ok());
    EXPECT_TRUE(validateSubjectName("语文", others).message().contains("不能重复"));
    // The database would take "AB" for the column "ab".
    EXPECT_TRUE(validateSubjectName("AB", others).message().contains("大小写"));
    // The teacher column of 物理 already has this name. The next line is the reverse case: the new
    // subject's teacher column would equal an existing subject.
    EXPECT_TRUE(validateSubjectName("物理教师", others).message().contains("任课教师列"));
    EXPECT_TRUE(validateSubjectName("化", {"化教师"}).message().contains("任课教师列"));
    // The rules for a single name still apply when other names are given.
    EXPECT_FALSE(validateSubjectName("a*", others).ok());
}

TEST(SubjectRules, ListsAreCheckedWhole)
{
    // An empty list breaks no rule here. buildSubjectTables and confirmWorkingCopy refuse it
    // themselves, each with its own message.
    EXPECT_TRUE(validateSubjectList({}).ok());
    EXPECT_TRUE(validateSubjectList(twoSubjects()).ok());

    // The loop makes 科0 to 科15, exactly the limit, and the next one is the seventeenth.
    SubjectList sixteen;
    for (int i = 0; i < kMaxSubjects; ++i)
        sixteen << makeSubject(QStringLiteral("科%1").arg(i), 100, 80, 60);
    EXPECT_TRUE(validateSubjectList(sixteen).ok());
    sixteen << makeSubject(QStringLiteral("科16"), 100, 80, 60);
    EXPECT_TRUE(validateSubjectList(sixteen).message().contains("最多只能有 16 个科目"));

    SubjectList duplicate = twoSubjects();
    duplicate << makeSubject("语文", 100, 80, 60);
    EXPECT_TRUE(validateSubjectList(duplicate).message().contains("不能重复"));

    SubjectList badName = twoSubjects();
    badName << makeSubject("英/语", 100, 80, 60);
    EXPECT_FALSE(validateSubjectList(badName).ok());

    struct NumberCase
    {
        int full;
        double excellent, pass;
        bool ok;
    };
    // The full mark runs from 1 to 999, and both thresholds must be whole numbers from 0 up to it.
    // So 1 with 1 and 0 passes, while 101 out of 100, -1 and 80.5 do not.
    const NumberCase numbers[] = {{150, 120, 90, true}, {1, 1, 0, true},       {999, 999, 0, true},
                                  {0, 0, 0, false},     {1000, 80, 60, false}, {100, 101, 60, false},
                                  {100, 80, -1, false}, {100, 80.5, 60, false}};
    for (const NumberCase &c : numbers) {
        SubjectList list = twoSubjects();
        // The Subject is filled in directly because makeSubject works its thresholds out from
        // percentages and rounds them, so it could not give 80.5.
        list << Subject{"英语", c.full, c.excellent, c.pass};
        EXPECT_EQ(validateSubjectList(list).ok(), c.ok) << c.full << " " << c.excellent << " " << c.pass;
    }
}

// ---------------------------------------------------------------- subject tables

TEST(SubjectTables, ChineseExampleGivesExactlyTheseColumnsInOrder)
{
    TempStore store;
    Database &db = store.db();
    ASSERT_TRUE(buildSubjectTables(db, twoSubjects()).ok());
    EXPECT_EQ(db.columnNames("Fszb"), (QStringList{"学校", "班级", "考号", "姓名", "语文", "数学"}));
    // The teacher columns follow the order of the list and stand between the fixed counts and 班主任.
    EXPECT_EQ(db.columnNames("Bjxxb"), (QStringList{"序号", "学校", "班级", "学生基数", "参评人数", "参考人数",
                                                    "语文教师", "数学教师", "班主任"}));
    const QStringList ranking{"学校", "班级", "考号", "姓名", "语文", "班名次", "校名次", "片名次", "任课教师"};
    EXPECT_EQ(db.columnNames("语文单科排名表"), ranking);
    QStringList maths = ranking;
    // The fifth column carries the subject's own name; the rest is the same in every ranking
    // table.
    maths[4] = "数学";
    EXPECT_EQ(db.columnNames("数学单科排名表"), maths);
    // The widths bind: 语文 holds one decimal, 姓名 six characters.
    EXPECT_TRUE(db.exec("INSERT INTO Fszb(姓名, 语文) VALUES ('张三', 99.5)").ok());
    // 99.55 has two decimals where the column allows one, and the name on the next line has seven
    // characters where six fit.
    EXPECT_FALSE(db.exec("INSERT INTO Fszb(姓名, 语文) VALUES ('张三', 99.55)").ok());
    EXPECT_FALSE(db.exec("INSERT INTO Fszb(姓名) VALUES ('一二三四五六七')").ok());
}

TEST(SubjectTables, RebuildEmptiesTablesAndKeepsRemovedSubjectsRanking)
{
    TempStore store;
    Database &db = store.db();
    ASSERT_TRUE(buildSubjectTables(db, twoSubjects()).ok());
    ASSERT_TRUE(db.exec("INSERT INTO Fszb(考号, 语文) VALUES ('1', 90)").ok());
    ASSERT_TRUE(db.exec("INSERT INTO Bjxxb(班级) VALUES ('1')").ok());
    ASSERT_TRUE(db.exec("INSERT INTO 数学单科排名表(考号) VALUES ('1')").ok());

    // Same list again: still emptied.
    ASSERT_TRUE(buildSubjectTables(db, twoSubjects()).ok());
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM Fszb").toInt(), 0);
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM Bjxxb").toInt(), 0);
    // The rebuild emptied this table, so it gets a new row before its subject leaves the list.
    ASSERT_TRUE(db.exec("INSERT INTO 数学单科排名表(考号) VALUES ('1')").ok());

    ASSERT_TRUE(buildSubjectTables(db, {makeSubject("英语", 120, 80, 60)}).ok());
    EXPECT_EQ(db.columnNames("Fszb"), (QStringList{"学校", "班级", "考号", "姓名", "英语"}));
    EXPECT_TRUE(db.columnNames("Bjxxb").contains("英语教师"));
    EXPECT_TRUE(db.tableExists("英语单科排名表"));
    // One row shows two things: the rebuild with 数学 in the list removed the first row, or there
    // would be two, and the rebuild without 数学 left the second where it was.
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM 数学单科排名表").toInt(), 1);
}

TEST(SubjectTables, FailingStatementLeavesOldTablesWhole)
{
    TempStore store;
    Database &db = store.db();
    ASSERT_TRUE(buildSubjectTables(db, twoSubjects()).ok());
    ASSERT_TRUE(db.exec("INSERT INTO Fszb(考号, 语文, 数学) VALUES ('1', 90, 80)").ok());
    ASSERT_TRUE(db.exec("INSERT INTO Bjxxb(班级, 语文教师) VALUES ('1', '王')").ok());
    // A view with the name of the last ranking table: the rebuild fails there,
    // after Fszb and Bjxxb have been recreated inside the transaction.
    ASSERT_TRUE(db.exec("CREATE VIEW 英语单科排名表 AS SELECT 1 AS x").ok());

    // 英语 comes last, so the view stands in the way only after the tables of the other two subjects
    // have been dealt with.
    SubjectList three = twoSubjects();
    three << makeSubject("英语", 120, 80, 60);
    const Status s = buildSubjectTables(db, three);
    ASSERT_FALSE(s.ok());
    EXPECT_TRUE(s.message().contains("英语单科排名表")) << s.message().toStdString();
    // No 英语 column: the new Fszb was undone together with the rest, and the old rows are back with
    // their values.
    EXPECT_EQ(db.columnNames("Fszb"), (QStringList{"学校", "班级", "考号", "姓名", "语文", "数学"}));
    EXPECT_EQ(columnTexts(db, "SELECT 数学 FROM Fszb"), QStringList{"80"});
    EXPECT_EQ(columnTexts(db, "SELECT 语文教师 FROM Bjxxb"), QStringList{"王"});
    EXPECT_TRUE(db.tableExists("语文单科排名表"));
}

TEST(SubjectTables, EmptyListIsRefusedAndChangesNothing)
{
    TempStore store;
    Database &db = store.db();
    ASSERT_TRUE(buildSubjectTables(db, twoSubjects()).ok());
    ASSERT_TRUE(db.exec("INSERT INTO Fszb(考号) VALUES ('1')").ok());
    // The refusal has to come before any table is dropped; the row counted below would be lost
    // otherwise.
    EXPECT_EQ(buildSubjectTables(db, {}).message(), QStringLiteral("没有任何科目！"));
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM Fszb").toInt(), 1);
}

TEST(SubjectTables, LeftOverRankingTableInOtherLetterCaseIsReplaced)
{
    TempStore store;
    Database &db = store.db();
    ASSERT_TRUE(buildSubjectTables(db, {makeSubject("ab", 100, 80, 60)}).ok());
    // To SQLite both ranking tables have the same name, so the new one cannot be created while the
    // old one exists. This is the exception to keeping the ranking table of a removed subject.
    ASSERT_TRUE(buildSubjectTables(db, {makeSubject("AB", 100, 80, 60)}).ok());
    EXPECT_TRUE(db.tableExists("AB单科排名表"));
    EXPECT_FALSE(db.tableExists("ab单科排名表"));
}

// ---------------------------------------------------------------- working copy

TEST(SubjectSetup, WorkingCopyKeepsRowsInStoredOrderAndTheLayoutsChecks)
{
    TempStore store;
    Database &db = store.db();
    // The row numbered 2 is stored first, so that stored order and number order give different
    // results below.
    writeKmszb(db, {{2, "数学", 150, 120, 90}, {1, "语文", 120, 96, 72}});
    ASSERT_TRUE(db.exec("CREATE TABLE Kmszb0(x)").ok()); // left behind by a cancelled window
    ASSERT_TRUE(openWorkingCopy(db).ok());
    EXPECT_EQ(db.columnNames("Kmszb0"), (QStringList{"科目代码", "科目名称", "科目满分", "优秀分数", "及格分数"}));
    EXPECT_EQ(workingNames(db), (QStringList{"数学", "语文"}));
    // CREATE TABLE ... AS SELECT would copy the rows but drop the checks. Eleven characters and a
    // fractional full mark have to be refused here just as in Kmszb.
    EXPECT_FALSE(db.exec("INSERT INTO Kmszb0(科目名称) VALUES ('一二三四五六七八九十一')").ok());
    EXPECT_FALSE(db.exec("INSERT INTO Kmszb0(科目满分) VALUES (1.5)").ok());

    // The window lists by number; the row ids follow the rows.
    WorkingSubjects working;
    ASSERT_TRUE(loadWorkingCopy(db, &working).ok());
    EXPECT_EQ(working.rows.columns(), db.columnNames("Kmszb0"));
    EXPECT_EQ(working.names(), (QStringList{"语文", "数学"}));
    ASSERT_EQ(working.rowIds.size(), 2);
    // The first row id has to belong to 语文, which is first in the window but second in the table.
    // Edits go by row id, so a mismatch would change the wrong subject.
    EXPECT_EQ(scalar(db, "SELECT 科目名称 FROM Kmszb0 WHERE rowid = ?", {working.rowIds[0]}).toString(), "语文");
}

TEST(SubjectSetup, AddModifyDeleteAndRenumber)
{
    TempStore store;
    Database &db = store.db();
    ASSERT_TRUE(openWorkingCopy(db).ok());
    ASSERT_TRUE(addWorkingSubject(db, makeSubject("语文", 150, 80, 60)).ok());
    ASSERT_TRUE(addWorkingSubject(db, makeSubject("数学", 100, 85, 60)).ok());
    ASSERT_TRUE(addWorkingSubject(db, makeSubject("英语", 120, 85, 60)).ok());
    EXPECT_EQ(workingNumbers(db), (QStringList{"1", "2", "3"}));
    // 150 at 80 and 60 gives 120/90, 100 at 85 and 60 gives 85/60, and 120 at 85 and 60 gives
    // 102/72.
    EXPECT_EQ(columnTexts(db, "SELECT 优秀分数 || '/' || 及格分数 FROM Kmszb0 ORDER BY rowid"),
              (QStringList{"120/90", "85/60", "102/72"}));

    EXPECT_TRUE(addWorkingSubject(db, makeSubject("语文", 100, 80, 60)).message().contains("不能重复"));
    EXPECT_FALSE(addWorkingSubject(db, makeSubject("物/理", 100, 80, 60)).ok());
    EXPECT_FALSE(addWorkingSubject(db, makeSubject("物理", 0, 80, 60)).ok());

    // The rows were added in number order, so index 1 is 数学 in the steps below. The ids are loaded
    // once and used for both the change and the deletion, so a change must keep its row's id.
    WorkingSubjects working;
    ASSERT_TRUE(loadWorkingCopy(db, &working).ok());
    // Renaming 数学 to 语文 would give Fszb two columns of one name.
    EXPECT_TRUE(
        modifyWorkingSubject(db, working.rowIds[1], makeSubject("语文", 100, 80, 60)).message().contains("不能重复"));
    // Keeping its own name is no duplicate.
    ASSERT_TRUE(modifyWorkingSubject(db, working.rowIds[1], makeSubject("数学", 150, 80, 60)).ok());
    // The full mark went from 100 to 150 and the percentage from 85 to 80, so the threshold moves
    // from 85 to 120.
    EXPECT_EQ(scalar(db, "SELECT 优秀分数 FROM Kmszb0 WHERE 科目名称 = '数学'").toInt(), 120);

    ASSERT_TRUE(deleteWorkingSubject(db, working.rowIds[1]).ok());
    // Deleting leaves a gap in the numbers. renumberSubjects closes it and keeps the order, so 英语
    // goes from 3 to 2 and the next subject added gets 3.
    EXPECT_EQ(workingNumbers(db), (QStringList{"1", "3"}));
    ASSERT_TRUE(renumberSubjects(db).ok());
    EXPECT_EQ(workingNumbers(db), (QStringList{"1", "2"}));
    EXPECT_EQ(workingNames(db), (QStringList{"语文", "英语"}));
    ASSERT_TRUE(addWorkingSubject(db, makeSubject("数学", 100, 80, 60)).ok());
    EXPECT_EQ(workingNumbers(db), (QStringList{"1", "2", "3"}));
}

TEST(SubjectSetup, SeventeenthSubjectIsRefused)
{
    TempStore store;
    Database &db = store.db();
    ASSERT_TRUE(openWorkingCopy(db).ok());
    for (int i = 0; i < kMaxSubjects; ++i)
        ASSERT_TRUE(addWorkingSubject(db, makeSubject(QStringLiteral("科%1").arg(i), 100, 80, 60)).ok());
    // The limit is reported in the editing function's own words, which differ from those of
    // validateSubjectList.
    EXPECT_EQ(addWorkingSubject(db, makeSubject("再多", 100, 80, 60)).message(),
              QStringLiteral("科目最多只能有 16 个，不能再添加了！"));
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM Kmszb0").toInt(), 16);
}

TEST(SubjectSetup, ConfirmReplacesKmszbOrLeavesItAlone)
{
    TempStore store;
    Database &db = store.db();
    writeKmszb(db, {{1, "语文", 150, 120, 90}});
    ASSERT_TRUE(openWorkingCopy(db).ok());
    ASSERT_TRUE(db.exec("DELETE FROM Kmszb0").ok());
    EXPECT_EQ(confirmWorkingCopy(db).message(), QStringLiteral("你没输入任何科目！"));
    EXPECT_EQ(columnTexts(db, "SELECT 科目名称 FROM Kmszb"), QStringList{"语文"});
    // The refusal also keeps the working copy, so editing can go on from there.
    EXPECT_TRUE(db.tableExists("Kmszb0"));

    ASSERT_TRUE(addWorkingSubject(db, makeSubject("英语", 120, 80, 60)).ok());
    ASSERT_TRUE(addWorkingSubject(db, makeSubject("数学", 150, 80, 60)).ok());
    ASSERT_TRUE(confirmWorkingCopy(db).ok());
    // After a successful confirmation no working copy remains, so the next edit has to begin with
    // openWorkingCopy again.
    EXPECT_FALSE(db.tableExists("Kmszb0"));
    EXPECT_EQ(columnTexts(db, "SELECT 科目代码 || 科目名称 FROM Kmszb ORDER BY rowid"),
              (QStringList{"1英语", "2数学"}));
    EXPECT_FALSE(db.exec("INSERT INTO Kmszb(优秀分数) VALUES (1.5)").ok()); // the layout's checks survive

    // A working copy the rules refuse (written around them) leaves Kmszb alone.
    ASSERT_TRUE(openWorkingCopy(db).ok());
    // The table itself has no rule against equal names, so this update succeeds and
    // confirmWorkingCopy has to check the whole list again.
    ASSERT_TRUE(db.exec("UPDATE Kmszb0 SET 科目名称 = '英语' WHERE 科目名称 = '数学'").ok());
    EXPECT_FALSE(confirmWorkingCopy(db).ok());
    EXPECT_EQ(columnTexts(db, "SELECT 科目名称 FROM Kmszb ORDER BY rowid"), (QStringList{"英语", "数学"}));
}

TEST(SubjectSetup, QuotesBlanksAndLatinLettersWorkEndToEnd)
{
    TempStore store;
    Database &db = store.db();
    // A single quote, a double quote, a blank and plain Latin letters: each has to survive as a
    // value in Kmszb and as part of table and column names.
    const QStringList names{"O'N", "a\"b", "E n", "Bio"};
    ASSERT_TRUE(openWorkingCopy(db).ok());
    for (const QString &name : names)
        ASSERT_TRUE(addWorkingSubject(db, makeSubject(name, 100, 80, 60)).ok()) << name.toStdString();
    ASSERT_TRUE(confirmWorkingCopy(db).ok());
    // Reads the confirmed list back from the database, so the tables below are built from stored
    // names and not from the list above.
    ASSERT_TRUE(store.session().loadSubjects().ok());
    ASSERT_EQ(store.session().subjects().size(), 4);
    ASSERT_TRUE(buildSubjectTables(db, store.session().subjects()).ok());

    // Skips the four fixed columns at the front, which leaves the subject columns alone.
    EXPECT_EQ(db.columnNames("Fszb").mid(4), names);
    // Skips the six fixed columns and takes four, which leaves out 班主任 at the end.
    EXPECT_EQ(db.columnNames("Bjxxb").mid(6, 4), (QStringList{"O'N教师", "a\"b教师", "E n教师", "Bio教师"}));
    for (const QString &name : names) {
        const QString table = name + "单科排名表";
        ASSERT_TRUE(db.tableExists(table)) << table.toStdString();
        EXPECT_EQ(db.columnNames(table).at(4), name);
        // The names go into the SQL text quoted, while the score is bound.
        ASSERT_TRUE(
            db.exec("INSERT INTO " + quoteIdentifier(table) + "(" + quoteIdentifier(name) + ") VALUES (?)", {88.5})
                .ok());
    }
    ASSERT_TRUE(db.exec("INSERT INTO Fszb(" + quoteIdentifier("a\"b") + ") VALUES (?)", {77.5}).ok());
    EXPECT_EQ(scalar(db, "SELECT " + quoteIdentifier("a\"b") + " FROM Fszb").toDouble(), 77.5);
}

TEST(SubjectSetup, ReplaceSubjectsWritesTheListInOrder)
{
    TempStore store;
    Database &db = store.db();
    writeKmszb(db, {{1, "历史", 100, 80, 60}});
    ASSERT_TRUE(replaceSubjects(db, twoSubjects()).ok());
    // The old subject is gone and numbering starts again at 1; 120 is 80 percent of 150.
    EXPECT_EQ(columnTexts(db, "SELECT 科目代码 || 科目名称 || 优秀分数 FROM Kmszb ORDER BY rowid"),
              (QStringList{"1语文120", "2数学120"}));
    // 学校 is a fixed column. One bad name refuses the whole list, so the two subjects written
    // before are still counted below.
    SubjectList bad = twoSubjects();
    bad << makeSubject("学校", 100, 80, 60);
    EXPECT_FALSE(replaceSubjects(db, bad).ok());
    EXPECT_EQ(scalar(db, "SELECT count(*) FROM Kmszb").toInt(), 2);
}

// ---------------------------------------------------------------- command line

TEST(SubjectCommand, ReplacesTheListAndRebuildsTheTables)
{
    TempStore store;
    ASSERT_TRUE(store.db().exec("INSERT INTO Kmszb VALUES (1, '历史', 100, 80, 60)").ok());
    // Two forms of argument: name and full mark take their thresholds from percentages, while four
    // parts give the scores directly. With 85 for excellent and 60 for pass, 语文 gets 128 and 90
    // and the last subject 85 and 60; 数学 keeps the 100 and 72 it was given.
    const CliRun run =
        runCli(store.dir(), {"subjects", "语文:150", "数学:120:100:72", "O'N a:100", "--excellent", "85"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    Database &db = store.db();
    EXPECT_EQ(columnTexts(db,
                          "SELECT 科目代码 || '|' || 科目名称 || '|' || 科目满分 || '|' || 优秀分数 || '|' || 及格分数 "
                          "FROM Kmszb ORDER BY rowid"),
              (QStringList{"1|语文|150|128|90", "2|数学|120|100|72", "3|O'N a|100|85|60"}));
    EXPECT_EQ(db.columnNames("Fszb"), (QStringList{"学校", "班级", "考号", "姓名", "语文", "数学", "O'N a"}));
    EXPECT_TRUE(db.columnNames("Bjxxb").contains("O'N a教师"));
    EXPECT_TRUE(db.tableExists("O'N a单科排名表"));
    EXPECT_TRUE(run.out.contains("已设置 3 个科目"));
}

TEST(SubjectCommand, RefusalsChangeNothing)
{
    TempStore store;
    // Sets the list and the tables that each refusal below must leave as they are.
    ASSERT_TRUE(runCli(store.dir(), {"subjects", "语文:150"}).exitCode == 0);
    QStringList seventeen{"subjects"};
    for (int i = 0; i < 17; ++i)
        seventeen << QStringLiteral("科%1:100").arg(i);
    struct Case
    {
        QStringList args;
        QString messagePart;
    };
    // Where a good subject comes before a bad one, as in the second case, neither may be written.
    // Three parts fit neither form of argument, 120 lies above the full mark of 100, and a
    // percentage may not go beyond 100.
    const QList<Case> cases = {
        {{"subjects"}, "用法"},
        {{"subjects", "数学:150", "学校:100"}, "重名"},
        {{"subjects", "数学:150", "数学:100"}, "不能重复"},
        {{"subjects", "英/语:100"}, "“/”"},
        {{"subjects", "数学"}, "科目名称:满分"},
        {{"subjects", "数学:abc"}, "整数"},
        {{"subjects", "数学:100:90"}, "科目名称:满分"},
        {{"subjects", "数学:100:120:60"}, "0 到满分"},
        {{"subjects", "数学:0"}, "满分"},
        {{"subjects", "数学:100", "--pass", "150"}, "0 到 100"},
        {{"subjects", "数学:100", "--excellent"}, "缺少"},
        {seventeen, "最多只能有 16 个科目"},
    };
    for (const Case &c : cases) {
        const CliRun run = runCli(store.dir(), c.args);
        EXPECT_NE(run.exitCode, 0) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.messagePart)) << c.args.join(' ').toStdString() << ": " << run.err.toStdString();
    }
    // Checked once after all the refusals: a single run that wrote part of its list or rebuilt the
    // tables would show up here.
    EXPECT_EQ(columnTexts(store.db(), "SELECT 科目名称 FROM Kmszb"), QStringList{"语文"});
    EXPECT_EQ(store.db().columnNames("Fszb").mid(4), QStringList{"语文"});
}
