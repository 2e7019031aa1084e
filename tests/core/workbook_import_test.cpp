// The workbook import as one transaction, the blank entry workbook and the
// command-line import and template.
#include "exchange/BlankWorkbook.h"
#include "exchange/Workbook.h"
#include "exchange/WorkbookImport.h"
#include "store/SubjectSchema.h"

#include "TestData.h"
#include "WorkbookFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

using Row = QList<QVariant>; // QString or double; an invalid QVariant leaves the cell empty

// The extension of the path picks the format. An ASSERT in here leaves only this helper, so the
// calling test records the failure but still runs its next line.
void writeWorkbook(const QString &path, const QString &sheetName, const QList<Row> &rows)
{
    auto w = createWorkbookWriter(path, formatForPath(path));
    ASSERT_TRUE(w->addSheet(sheetName).ok());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant &v = rows[r][c];
            // Only a QVariant holding a double becomes a number cell; an int would fall through to
            // the text branch. That is why the rows below write 1.0 or 50.0 where a number is
            // meant and a quoted "1" where text is meant.
            if (v.typeId() == QMetaType::Double) {
                ASSERT_TRUE(w->writeNumber(r, c, v.toDouble()).ok());
            } else if (v.isValid()) {
                ASSERT_TRUE(w->writeText(r, c, v.toString()).ok());
            }
        }
    }
    Status s = w->save();
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
}

// Four fixed columns, then one for each subject in the order SetUp() inserts them. Indexes here
// count from 0 while the import messages count from 1, so row[4], the first score, is reported as
// column 5.
const Row kScoreHeader{QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("考号"), QStringLiteral("姓名"),
                       QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("英语")};

// The double parameters turn literals such as 1 into doubles, so writeWorkbook() stores the scores
// as number cells.
Row score(const QString &id, double chinese, double maths, double english)
{
    return {QStringLiteral("一中"), QStringLiteral("1"), id, QStringLiteral("张三"), chinese, maths, english};
}

class ImportTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Three subjects with full marks 150, 150 and 100. They must be in Kmszb before
        // loadSubjects(), because buildSubjectTables() works from the session's list and gives the
        // score table its subject columns.
        ASSERT_TRUE(store.db()
                        .exec(QStringLiteral("INSERT INTO Kmszb VALUES (1,'语文',150,128,90),"
                                             "(2,'数学',150,128,90),(3,'英语',100,85,60)"))
                        .ok());
        ASSERT_TRUE(store.session().loadSubjects().ok());
        ASSERT_TRUE(buildSubjectTables(store.db(), store.session().subjects()).ok());
    }

    // Runs one import with a fixed answer to the replace question. The question counter and the
    // progress list belong to the fixture and are not cleared here, so they add up over several
    // imports in one test.
    ImportResult import(ImportTable table, const QString &path, ReplaceAnswer answer = ReplaceAnswer::Replace,
                        const QString &sheet = QStringLiteral("表"))
    {
        ImportRequest request;
        request.table = table;
        request.workbookPath = path;
        request.sheetName = sheet;
        request.askReplace = [this, answer] {
            ++questions;
            return answer;
        };
        request.progress = [this](int done, int total) { progress.append({done, total}); };
        return importWorksheet(store.session(), request);
    }

    // Ordering by rowid gives the rows in the order they were stored, so the tests can check
    // sequence as well as content.
    QStringList ids() { return columnTexts(store.db(), QStringLiteral("SELECT 考号 FROM Fszb ORDER BY rowid")); }

    TempStore store;
    QTemporaryDir dir;
    int questions = 0;
    QList<QPair<int, int>> progress;
};

TEST_F(ImportTest, ScoresImportTrimmedWithTheFullMarkAccepted)
{
    const QString path = dir.filePath("scores.xlsx");
    // The second data row crosses the cell types on purpose: its id is a number in a text column
    // and has to arrive as 2023002 without decimals, and its first score is padded text in a
    // number column and has to arrive as 88. The first row puts a score exactly on the full mark
    // of 150 and another at -1, which is stored as it is.
    writeWorkbook(path, QStringLiteral("表"),
                  {kScoreHeader,
                   score(QStringLiteral("  001 "), 150, 149.5, -1),
                   {QStringLiteral(" 二中 "), QStringLiteral("2"), 2023002.0, QStringLiteral("李四"),
                    QStringLiteral(" 88 "), 0.0, 100.0}});
    const ImportResult r = import(ImportTable::Scores, path);
    // value(0) yields a default message when the list is empty, where first() would not be
    // allowed, so the failure text can be printed in either case.
    ASSERT_TRUE(r.ok()) << r.messages.value(0).text.toStdString();
    EXPECT_EQ(r.imported, 2);
    EXPECT_EQ(questions, 0) << "no question for an empty table";
    EXPECT_EQ(r.messages.value(0).text, QStringLiteral("本次共导入2条数据！\r\n\r\n按［退出］按钮结束数据导入！"));
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("001"), QStringLiteral("2023002")}));
    EXPECT_EQ(columnTexts(store.db(), QStringLiteral("SELECT 学校 FROM Fszb ORDER BY rowid")),
              (QStringList{QStringLiteral("一中"), QStringLiteral("二中")}));
    EXPECT_EQ(scalar(store.db(), QStringLiteral("SELECT 语文 FROM Fszb WHERE 考号='2023002'")).toDouble(), 88.0);
    EXPECT_EQ(scalar(store.db(), QStringLiteral("SELECT 英语 FROM Fszb WHERE 考号='001'")).toDouble(), -1.0);
    // The last report has to be 2 of 2: the total counts the data rows and leaves out the header.
    // The assertion before it guards last() against an empty list.
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), qMakePair(2, 2));
}

// Each refused cell names its sheet row, column and value, and leaves the
// table exactly as it was, whatever the replace answer.
struct RefusalCase
{
    const char *label;
    Row badRow;
    // Counted from 1, as the message shows it: the cell emptied at index 5 is expected as column
    // 6.
    int column;
    // The value as it appears between the brackets, with its spaces untrimmed.
    QString shown;
    bool absence = false; // an empty or absence-marked score: the message says how to import it
};

// Begins with a blank line because it is appended to the ordinary refusal text. The tests compare
// it with endsWith(), both to require the hint and to rule it out. The command line has a wording
// of its own, which names an option instead of a check box.
const QString kAbsentHint = QStringLiteral("\r\n\r\n如果这是缺考，请勾选“空白或“缺考”按缺考导入”后重新导入。");

TEST_F(ImportTest, RefusedCellsLeaveTheTableAsItWas)
{
    const QString path = dir.filePath("kept.xls");
    // The table needs a row before the refusals: with "old" in it the replace question matters,
    // and a lost or added row becomes visible.
    writeWorkbook(path, QStringLiteral("表"), {kScoreHeader, score(QStringLiteral("old"), 1, 2, 3)});
    ASSERT_TRUE(import(ImportTable::Scores, path).ok());

    Row empty = score(QStringLiteral("x"), 1, 2, 3);
    // An invalid QVariant writes no cell at all, unlike the next case, whose cell exists and holds
    // only spaces.
    empty[5] = QVariant();
    Row blank = score(QStringLiteral("x"), 1, 2, 3);
    blank[1] = QStringLiteral("   ");
    Row tooLong = score(QStringLiteral("x"), 1, 2, 3);
    // Eleven characters, one more than the id column takes.
    tooLong[2] = QStringLiteral("12345678901");
    Row textInNumber = score(QStringLiteral("x"), 1, 2, 3);
    textInNumber[4] = QStringLiteral("abc");
    Row absentMark = score(QStringLiteral("x"), 1, 2, 3);
    absentMark[4] = QStringLiteral("缺考");
    // The two cases above a full mark use different subjects, 151 against 150 and 100.5 against
    // 100, so a check with one common limit would not pass both.
    const QList<RefusalCase> cases{
        {"above the full mark", score(QStringLiteral("x"), 151, 2, 3), 5, QStringLiteral("151")},
        {"above a full mark of 100", score(QStringLiteral("x"), 1, 2, 100.5), 7, QStringLiteral("100.5")},
        {"empty score", empty, 6, QString(), true},
        {"blank text", blank, 2, QStringLiteral("   ")},
        {"too long for varchar(10)", tooLong, 3, QStringLiteral("12345678901")},
        {"text in a number column", textInNumber, 5, QStringLiteral("abc")},
        {"absence mark", absentMark, 5, QStringLiteral("缺考"), true},
    };
    for (const RefusalCase &c : cases) {
        // Both answers are needed: Replace could lose "old", and Keep could leave the valid row
        // "ok", which stands before the bad one, in the table.
        for (ReplaceAnswer answer : {ReplaceAnswer::Replace, ReplaceAnswer::Keep}) {
            SCOPED_TRACE(c.label);
            const QString bad = dir.filePath("bad.xlsx");
            writeWorkbook(bad, QStringLiteral("表"), {kScoreHeader, score(QStringLiteral("ok"), 1, 2, 3), c.badRow});
            const ImportResult r = import(ImportTable::Scores, bad, answer);
            EXPECT_EQ(r.outcome, ImportResult::Outcome::Refused);
            ASSERT_EQ(r.messages.size(), 1);
            const QString &text = r.messages.first().text;
            // The message shows the path with the separators of the platform, so the expected text
            // has to be converted in the same way.
            const QString shown = QDir::toNativeSeparators(bad);
            EXPECT_TRUE(
                text.startsWith(QStringLiteral("你选择的Excel表格：\r\n\r\n") + shown + QStringLiteral("中：")));
            EXPECT_TRUE(
                text.contains(QStringLiteral("第3行第%1列中的数据是 [ %2 ] 它有可能：").arg(c.column).arg(c.shown)))
                << text.toStdString();
            // In the cases without the absence flag an empty string is appended, so the text has
            // to stop at the closing bracket. The check thus also proves that the hint is missing
            // there.
            EXPECT_TRUE(text.endsWith(QStringLiteral("( 请打开 ") + shown +
                                      QStringLiteral("工作簿，查看  表  工作表中的数据，更正后再导入！)") +
                                      (c.absence ? kAbsentHint : QString())))
                << text.toStdString();
            EXPECT_EQ(ids(), QStringList{QStringLiteral("old")});
        }
    }
}

// With the choice, empty and absence-marked scores are stored empty and
// counted; without it the first one is refused and nothing is imported. Any
// other text, and an empty fixed cell, are refused either way.
TEST_F(ImportTest, AbsenceMarksAreEmptyScoresOnlyWhenChosen)
{
    // The three rows cover four ways to mark an absence: a padded long mark, the short mark, a
    // missing cell and a slash. The scores around them are all different, so a shifted value would
    // show.
    Row first = score(QStringLiteral("01"), 1, 2, 3);
    first[4] = QStringLiteral(" 缺考 ");
    first[6] = QStringLiteral("缺");
    Row second = score(QStringLiteral("02"), 4, 5, 6);
    second[5] = QVariant();
    Row third = score(QStringLiteral("03"), 7, 8, 9);
    third[6] = QStringLiteral("/");
    const QString marked = dir.filePath("absent.xlsx");
    writeWorkbook(marked, QStringLiteral("表"), {kScoreHeader, first, second, third});
    const QString old = dir.filePath("old.xlsx");
    writeWorkbook(old, QStringLiteral("表"), {kScoreHeader, score(QStringLiteral("old"), 1, 2, 3)});
    ASSERT_TRUE(import(ImportTable::Scores, old).ok());
    // coalesce() turns NULL into '-', which keeps an empty score apart from 0. Without it a single
    // NULL would make the whole concatenated text NULL.
    const QString rows = QStringLiteral("SELECT 考号||':'||coalesce(语文,'-')||'|'||coalesce(数学,'-')||'|'||"
                                        "coalesce(英语,'-') FROM Fszb ORDER BY rowid");

    // Without the choice: refused at the first such cell, the table unchanged.
    ImportResult r = import(ImportTable::Scores, marked);
    EXPECT_EQ(r.outcome, ImportResult::Outcome::Refused);
    // Row 2, column 5 is the first marked cell. The brackets show two spaces on either side of the
    // mark, one from the message and one from the cell itself.
    EXPECT_TRUE(r.messages.first().text.contains(QStringLiteral("第2行第5列中的数据是 [  缺考  ]")))
        << r.messages.first().text.toStdString();
    EXPECT_TRUE(r.messages.first().text.endsWith(kAbsentHint));
    EXPECT_EQ(columnTexts(store.db(), rows), QStringList{QStringLiteral("old:1|2|3")});

    // Built by hand because the import() helper has no parameter for the absence choice. No
    // askReplace is set either, and the expected rows below no longer contain "old", so an import
    // without that callback replaces what the table held.
    ImportRequest request;
    request.table = ImportTable::Scores;
    request.workbookPath = marked;
    request.sheetName = QStringLiteral("表");
    request.absentAsEmpty = true;
    r = importWorksheet(store.session(), request);
    ASSERT_TRUE(r.ok()) << r.messages.value(0).text.toStdString();
    // Two marks in the first row, one in the second and one in the third.
    EXPECT_EQ(r.absent, 4);
    EXPECT_EQ(r.messages.first().text, QStringLiteral("本次共导入3条数据！\r\n\r\n其中缺考 4 项（空白成绩）。"
                                                      "\r\n\r\n按［退出］按钮结束数据导入！"));
    EXPECT_EQ(columnTexts(store.db(), rows),
              (QStringList{QStringLiteral("01:-|2|-"), QStringLiteral("02:4|-|6"), QStringLiteral("03:7|8|-")}));

    // Refused with or without the choice: a text that marks nothing, an empty name.
    Row text = score(QStringLiteral("04"), 1, 2, 3);
    text[5] = QStringLiteral("abc");
    Row noName = score(QStringLiteral("05"), 1, 2, 3);
    noName[3] = QVariant();
    // The bad row is row 3 of the sheet, after a valid one. The first has a score that is neither
    // a number nor a mark, the second lacks its name, and both have to fail whichever way the
    // choice is set.
    for (const Row &bad : {text, noName}) {
        const QString path = dir.filePath("bad.xlsx");
        writeWorkbook(path, QStringLiteral("表"), {kScoreHeader, score(QStringLiteral("06"), 1, 2, 3), bad});
        for (bool chosen : {false, true}) {
            SCOPED_TRACE(bad[2].toString().toStdString() + (chosen ? " with the choice" : " without"));
            request.workbookPath = path;
            request.absentAsEmpty = chosen;
            r = importWorksheet(store.session(), request);
            EXPECT_EQ(r.outcome, ImportResult::Outcome::Refused);
            const QString &message = r.messages.first().text;
            EXPECT_TRUE(message.contains(QStringLiteral("第3行"))) << message.toStdString();
            // The hint would mislead here, since choosing absence import would not make either of
            // these rows acceptable.
            EXPECT_FALSE(message.endsWith(kAbsentHint)) << message.toStdString();
            // Three rows remain from the import above; a fourth would mean that the valid row "06"
            // had been kept from a refused workbook.
            EXPECT_EQ(columnTexts(store.db(), rows).size(), 3) << "the table as it was";
        }
    }

    // The choice touches the score table only.
    const Row classHeader{QStringLiteral("序号"),     QStringLiteral("学校"),     QStringLiteral("班级"),
                          QStringLiteral("学生基数"), QStringLiteral("参评人数"), QStringLiteral("参考人数"),
                          QStringLiteral("语文教师"), QStringLiteral("数学教师"), QStringLiteral("英语教师"),
                          QStringLiteral("班主任")};
    const QString classes = dir.filePath("classes.xlsx");
    // The sixth cell is a head count holding an absence mark. It would pass as an empty score in
    // the score table, but in the class table it is plain text in a number column.
    writeWorkbook(classes, QStringLiteral("表"),
                  {classHeader,
                   {QStringLiteral("1"), QStringLiteral("一中"), QStringLiteral("1"), 50.0, 49.0, QStringLiteral("缺"),
                    QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("赵"), QStringLiteral("钱")}});
    // The request is reused, so the sheet name carries over from the score imports; the table, the
    // path and the choice are set again.
    request.table = ImportTable::Classes;
    request.workbookPath = classes;
    request.absentAsEmpty = true;
    r = importWorksheet(store.session(), request);
    EXPECT_EQ(r.outcome, ImportResult::Outcome::Refused);
    EXPECT_FALSE(r.messages.first().text.endsWith(kAbsentHint));
}

TEST_F(ImportTest, EmptyFirstDataRowIsRow2)
{
    const QString path = dir.filePath("gap.xlsx");
    Row row = score(QStringLiteral("1"), 1, 2, 3);
    // With the first cell missing, the data row starts at column 2. The message must still name
    // row 2, column 1, and the brackets hold just their own two spaces.
    row[0] = QVariant();
    writeWorkbook(path, QStringLiteral("表"), {kScoreHeader, row});
    const ImportResult r = import(ImportTable::Scores, path);
    ASSERT_EQ(r.outcome, ImportResult::Outcome::Refused);
    EXPECT_TRUE(r.messages.first().text.contains(QStringLiteral("第2行第1列中的数据是 [  ]")));
}

TEST_F(ImportTest, AnswersKeepCancelAndABadHeaderAfterYes)
{
    const QString first = dir.filePath("first.xlsx");
    writeWorkbook(first, QStringLiteral("表"), {kScoreHeader, score(QStringLiteral("a"), 1, 2, 3)});
    ASSERT_TRUE(import(ImportTable::Scores, first).ok());
    const QString second = dir.filePath("second.xlsx");
    writeWorkbook(second, QStringLiteral("表"), {kScoreHeader, score(QStringLiteral("b"), 1, 2, 3)});

    // Keep adds "b" after "a". Cancel, with the same file, then has to leave both rows alone and
    // report its own outcome.
    EXPECT_TRUE(import(ImportTable::Scores, second, ReplaceAnswer::Keep).ok());
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(import(ImportTable::Scores, second, ReplaceAnswer::Cancel).outcome, ImportResult::Outcome::Cancelled);
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // Two questions for three imports: the first one met an empty table and did not ask.
    EXPECT_EQ(questions, 2);

    // Names out of order, and one column more: refused after Yes, nothing lost.
    Row swapped = kScoreHeader;
    // Swaps the first two subjects, so the set of names is right and only their order is wrong.
    swapped.swapItemsAt(4, 5);
    Row wider = kScoreHeader;
    wider << QStringLiteral("物理");
    for (const Row &header : {swapped, wider}) {
        const QString bad = dir.filePath("header.xlsx");
        Row data = score(QStringLiteral("c"), 1, 2, 3);
        // Pads the data row to the eight columns of the wider header, so that the header is the
        // only thing to refuse.
        if (header.size() > data.size())
            data << 5.0;
        writeWorkbook(bad, QStringLiteral("表"), {header, data});
        const ImportResult r = import(ImportTable::Scores, bad, ReplaceAnswer::Replace);
        EXPECT_EQ(r.outcome, ImportResult::Outcome::HeaderMismatch);
        QString expectedSheet;
        // Two spaces follow each name, the last one included, so the line in the message ends in
        // two spaces. The list of required names in the literal below ends the same way.
        for (const QVariant &v : header)
            expectedSheet += v.toString() + QStringLiteral("  ");
        EXPECT_EQ(r.messages.first().text,
                  QStringLiteral("要导入的表中的字段名称或顺序不对！\r\n\r\n") + expectedSheet +
                      QStringLiteral("\r\n\r\n必须是：\r\n\r\n学校  班级  考号  姓名  语文  数学  英语  \r\n\r\n"
                                     "建议使用本系统生成的EXCEL录入表来编辑导入！"));
        EXPECT_EQ(ids(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }
}

TEST_F(ImportTest, HeaderOnlySheetAndMissingSheet)
{
    const QString path = dir.filePath("header-only.xlsx");
    writeWorkbook(path, QStringLiteral("表"), {kScoreHeader});
    ImportResult r = import(ImportTable::Scores, path);
    EXPECT_EQ(r.outcome, ImportResult::Outcome::NothingToImport);
    EXPECT_EQ(r.messages.first().text, QStringLiteral("没有可以导入的数据！"));
    // A missing sheet name gets its own message, and the import does not fall back to the first
    // sheet. A name that the workbook lacks, tried next, is a failure with the error flag set.
    r = import(ImportTable::Scores, path, ReplaceAnswer::Replace, QString());
    EXPECT_EQ(r.messages.first().text, QStringLiteral("没有选择工作表！"));
    r = import(ImportTable::Scores, path, ReplaceAnswer::Replace, QStringLiteral("别的表"));
    EXPECT_EQ(r.outcome, ImportResult::Outcome::Failed);
    EXPECT_TRUE(r.messages.first().error);
}

TEST_F(ImportTest, SubjectListMustPassTheSubjectRules)
{
    const Row header{QStringLiteral("科目代码"), QStringLiteral("科目名称"), QStringLiteral("科目满分"),
                     QStringLiteral("优秀分数"), QStringLiteral("及格分数")};
    const QString dup = dir.filePath("dup.xlsx");
    // Either row would do by itself, with its own code and sensible marks. Only the repeated name
    // breaks the list, so the rows have to be checked together, and the three old subjects must
    // remain.
    writeWorkbook(
        dup, QStringLiteral("表"),
        {header, {1.0, QStringLiteral("物理"), 100.0, 85.0, 60.0}, {2.0, QStringLiteral("物理"), 100.0, 85.0, 60.0}});
    ImportResult r = import(ImportTable::Subjects, dup);
    EXPECT_EQ(r.outcome, ImportResult::Outcome::Refused);
    EXPECT_EQ(columnTexts(store.db(), QStringLiteral("SELECT 科目名称 FROM Kmszb ORDER BY rowid")),
              (QStringList{QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("英语")}));

    const QString fine = dir.filePath("fine.xlsx");
    writeWorkbook(
        fine, QStringLiteral("表"),
        {header, {1.0, QStringLiteral("物理"), 100.0, 85.0, 60.0}, {2.0, QStringLiteral("化学"), 100.0, 85.0, 60.0}});
    r = import(ImportTable::Subjects, fine);
    ASSERT_TRUE(r.ok()) << r.messages.value(0).text.toStdString();
    // The count comes from the session and not from the table, so it would still be 3 if the
    // import had stored the rows without loading the subjects again.
    EXPECT_EQ(store.session().subjects().size(), 2) << "the subject list is reloaded";
}

TEST_F(ImportTest, BlankWorkbookHasTheHeadersAndImportsBack)
{
    const QString path = dir.filePath(blankWorkbookFileName());
    ASSERT_TRUE(writeBlankWorkbook(path, store.session().subjects()).ok());
    std::unique_ptr<WorkbookReader> reader;
    ASSERT_TRUE(openWorkbook(path, &reader).ok());
    EXPECT_EQ(reader->sheetNames(),
              (QStringList{QStringLiteral("科目设置表"), QStringLiteral("班级信息表"), QStringLiteral("分数录入表")}));
    const QList<QStringList> expected{
        {QStringLiteral("科目代码"), QStringLiteral("科目名称"), QStringLiteral("科目满分"), QStringLiteral("优秀分数"),
         QStringLiteral("及格分数")},
        {QStringLiteral("序号"), QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("学生基数"),
         QStringLiteral("参评人数"), QStringLiteral("参考人数"), QStringLiteral("语文教师"), QStringLiteral("数学教师"),
         QStringLiteral("英语教师"), QStringLiteral("班主任")},
        {QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("考号"), QStringLiteral("姓名"),
         QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("英语")}};
    // The expected headers, the tables and the samples are matched by index to the sheet order
    // checked above, so a change to one list has to be made in all of them.
    const QList<ImportTable> tables{ImportTable::Subjects, ImportTable::Classes, ImportTable::Scores};
    // The sample subject has code 4 because the import below keeps the existing rows, which
    // already use codes 1 to 3.
    const QList<Row> samples{{4.0, QStringLiteral("物理"), 100.0, 85.0, 60.0},
                             {QStringLiteral("1"), QStringLiteral("一中"), QStringLiteral("1"), 50.0, 49.0, 48.0,
                              QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("赵"), QStringLiteral("钱")},
                             score(QStringLiteral("9"), 1, 2, 3)};
    for (int i = 0; i < 3; ++i) {
        SheetData sheet;
        ASSERT_TRUE(reader->readSheet(i, &sheet).ok());
        QStringList header;
        for (const Cell &c : sheet.header())
            header << c.text;
        EXPECT_EQ(header, expected[i]);
        EXPECT_EQ(sheet.usedRows, 1) << "nothing but the header row";
        // Compares the header with the database columns themselves. The first pass adds a fourth
        // subject, yet later passes still expect columns for three, so importing subjects must not
        // alter the other two tables.
        EXPECT_EQ(header, store.db().columnNames(importTableName(tables[i])));

        // The sheet, filled in, imports into its table.
        const QString filled = dir.filePath(QStringLiteral("filled%1.xls").arg(i));
        Row head;
        for (const QString &h : header)
            head << h;
        // The filled copy is an .xls file, built from the names and headers just read back, so a
        // heading that the import would not recognise shows up here.
        writeWorkbook(filled, reader->sheetNames()[i], {head, samples[i]});
        const ImportResult r = import(tables[i], filled, ReplaceAnswer::Keep, reader->sheetNames()[i]);
        EXPECT_TRUE(r.ok()) << r.messages.value(0).text.toStdString();
    }
}

TEST_F(ImportTest, CommandLineImportAndTemplate)
{
    const QString good = dir.filePath("good.xlsx");
    writeWorkbook(good, QStringLiteral("成绩"), {kScoreHeader, score(QStringLiteral("a"), 1, 2, 3)});
    const QString bad = dir.filePath("bad.xlsx");
    writeWorkbook(bad, QStringLiteral("成绩"), {kScoreHeader, score(QStringLiteral("b"), 151, 2, 3)});
    // The command works on the same store directory through a connection of its own, so the
    // fixture gives up its connection first and opens it again only to check the result.
    store.session().closeConnection();

    // No sheet is named, although this one is not called 表 as in the other tests, so the command
    // has to pick the sheet itself.
    CliRun run = runCli(store.dir(), {QStringLiteral("import"), QStringLiteral("scores"), good});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("本次共导入1条数据！")));
    run = runCli(store.dir(), {QStringLiteral("import"), QStringLiteral("scores"), bad, QStringLiteral("--keep")});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("第2行第5列中的数据是 [ 151 ]")));
    // Imports the same file a second time and keeps the first result. An id that is already stored
    // is no reason for refusal, so "a" is in the table twice at the end.
    run = runCli(store.dir(), {QStringLiteral("import"), QStringLiteral("scores"), good, QStringLiteral("--keep"),
                               QStringLiteral("--sheet"), QStringLiteral("成绩")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();

    // --absent takes empty and absence-marked scores as empty ones.
    Row absent = score(QStringLiteral("c"), 1, 2, 3);
    absent[4] = QStringLiteral("缺");
    // One marked score and one missing score, which give the count of 2 in the success message
    // further down.
    absent[6] = QVariant();
    const QString marked = dir.filePath("marked.xlsx");
    writeWorkbook(marked, QStringLiteral("成绩"), {kScoreHeader, absent});
    run = runCli(store.dir(), {QStringLiteral("import"), QStringLiteral("scores"), marked, QStringLiteral("--keep")});
    EXPECT_NE(run.exitCode, 0);
    // Refused because --absent is not given. The hint names that option, since the check box of
    // the other wording does not exist on a command line.
    EXPECT_TRUE(run.err.contains(QStringLiteral("如果这是缺考，请加上 --absent 选项后重新导入。")))
        << run.err.toStdString();
    run = runCli(store.dir(), {QStringLiteral("import"), QStringLiteral("scores"), marked, QStringLiteral("--keep"),
                               QStringLiteral("--absent")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("其中缺考 2 项（空白成绩）。"))) << run.out.toStdString();
    // The workbook holds scores, so its header would not fit the class table either. The message
    // about the option shows that the misuse of --absent is what gets reported.
    run = runCli(store.dir(), {QStringLiteral("import"), QStringLiteral("classes"), good, QStringLiteral("--absent")});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("--absent 只用于导入分数"))) << run.err.toStdString();

    const QString blank = dir.filePath("blank.xlsx");
    run = runCli(store.dir(), {QStringLiteral("template"), blank});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_NE(runCli(store.dir(), {QStringLiteral("template"), blank}).exitCode, 0) << "no silent overwrite";
    std::unique_ptr<WorkbookReader> reader;
    // Read after the refused second run, so this also shows that the refusal left the first
    // template usable.
    ASSERT_TRUE(openWorkbook(blank, &reader).ok());
    EXPECT_EQ(reader->sheetNames().size(), 3);

    ASSERT_TRUE(store.session().openConnection().ok());
    // The two runs with the good file gave "a" twice and the run with --absent gave "c". Neither
    // "b", refused for its 151, nor the first attempt with "c" left a row.
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("c")}));
    // Both queried scores are NULL and not 0, which coalesce() makes visible as '-'.
    EXPECT_EQ(columnTexts(store.db(), QStringLiteral("SELECT coalesce(语文,'-')||'|'||coalesce(英语,'-') FROM Fszb "
                                                     "WHERE 考号 = 'c'")),
              QStringList{QStringLiteral("-|-")});
}

} // namespace
