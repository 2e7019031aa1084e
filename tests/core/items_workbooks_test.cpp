/*
 * Runs the item commands and the demo's item data against temporary stores. The first test follows
 * one subject from end to end: item settings come in from a workbook, a blank workbook is written
 * from them, filled-in scores are imported, the analysis is computed, and the results are queried.
 * Its steps build on each other, since the command runs and the open store share one data folder.
 * The second test fills a demo region twice from the same numbers and checks the marks, the check
 * table and the judgements before comparing the two rounds.
 */
#include "SampleRegion.h"
#include "TestData.h"

#include "exchange/Workbook.h"
#include "items/ItemAnalysis.h"
#include "items/ItemDemo.h"
#include "items/ItemSettings.h"
#include "stats/DemoRegion.h"
#include "store/SqlIdentifier.h"
#include "store/Subjects.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// Writes one sheet of texts (numbers where a text reads as one).
void writeSheet(WorkbookWriter &writer, const QString &name, const QList<QStringList> &rows)
{
    // A failing ASSERT_ leaves only this helper, so the calling test goes on to its own checks.
    ASSERT_TRUE(writer.addSheet(name).ok());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            bool number = false;
            const double value = rows[r][c].toDouble(&number);
            // An empty text leaves its cell unwritten. It does not read as a number, so without
            // this test it would go into the sheet as an empty text cell.
            if (rows[r][c].isEmpty())
                continue;
            ASSERT_TRUE((number ? writer.writeNumber(r, c, value) : writer.writeText(r, c, rows[r][c])).ok());
        }
    }
}

// Reads a whole sheet back as texts. ASSERT_ needs a function that returns void, so a helper with
// a result has to use EXPECT_.
QList<QStringList> sheetTexts(const QString &path, const QString &sheet)
{
    std::unique_ptr<WorkbookReader> reader;
    EXPECT_TRUE(openWorkbook(path, &reader).ok());
    SheetData data;
    EXPECT_TRUE(readSheetByName(*reader, sheet, &data).ok());
    QList<QStringList> rows;
    for (int r = 0; r < data.usedRows; ++r) {
        QStringList row;
        // Each row is filled up to the sheet's used width, so expected rows must spell out blank
        // cells as "".
        for (int c = 0; c < data.usedColumns; ++c)
            row << data.cell(r, c).toText();
        rows << row;
    }
    return rows;
}

} // namespace

// The command line prepares, imports and queries the items of a subject.
TEST(ItemCommands, TemplateImportsAndQuery)
{
    TempStore store;
    SampleRegion region(store.db());
    // The two items set below carry 4 and 6 marks, which together make the 10 given here.
    region.setSubjects({subject("数学", 10, 9, 6)});
    region.addClass("一中", "1班", 3, 3, 3);
    // The subject scores 8, 3 and 5 equal the sums of the item scores imported later: 4 + 4, 2 + 1
    // and 0 + 5. The 核对 query near the end finds nothing to report because of this, so change both
    // places together.
    region.addStudent("一中", "1班", "k1", "甲", {8});
    region.addStudent("一中", "1班", "k2", "乙", {3});
    region.addStudent("一中", "1班", "k3", "丙", {5});
    const QString dir = store.dir();

    const QString settings = QDir(dir).filePath("设置.xlsx");
    {
        // The block ends the writer's life before the command opens the workbook.
        auto writer = createWorkbookWriter(settings, WorkbookFormat::Xlsx);
        writeSheet(*writer, "小题设置",
                   {{"题号", "满分", "题型", "答案", "漏选分", "知识点"},
                    {"1", "4", "客观", "AB", "2", "集合"},
                    {"2", "6", "主观", "", "", "函数"}});
        ASSERT_TRUE(writer->save().ok());
    }
    CliRun run = runCli(dir, {"import", "item-settings", "数学", settings});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("共2题")) << run.out.toStdString();

    // The blank workbook carries the items and the students.
    const QString blank = QDir(dir).filePath("小题.xlsx");
    run = runCli(dir, {"items-template", "数学", blank});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(sheetTexts(blank, "小题分"), QList<QStringList>({{"考号", "学校", "班级", "姓名", "1", "2"},
                                                               {"k1", "一中", "1班", "甲", "", ""},
                                                               {"k2", "一中", "1班", "乙", "", ""},
                                                               {"k3", "一中", "1班", "丙", "", ""}}));
    // value(1) gives an empty list when the row is missing, so a short sheet fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(sheetTexts(blank, "小题设置").value(1), QStringList({"1", "4", "客观", "AB", "2", "集合"}));
    EXPECT_NE(runCli(dir, {"items-template", "数学", blank}).exitCode, 0); // exists: --force needed

    const QString scores = QDir(dir).filePath("小题分.xls");
    {
        auto writer = createWorkbookWriter(scores, WorkbookFormat::Xls);
        // The lower-case ab of k1 still earns the full 4 marks of the answer AB, as the mean of
        // item 1 shows below.
        writeSheet(
            *writer, "Sheet1",
            {{"考号", "姓名", "1", "2"}, {"k1", "甲", "ab", "4"}, {"k2", "乙", "A", "1"}, {"k3", "丙", "C", "5"}});
        ASSERT_TRUE(writer->save().ok());
    }
    run = runCli(dir, {"import", "items", "数学", scores, "--sheet", "Sheet1"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("共3名学生")) << run.out.toStdString();

    ASSERT_TRUE(computeItems(store.db(), region.subjects()).ok());
    run = runCli(dir, {"query", "items", "小题", "--subject", "数学"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.trimmed().split('\n');
    // One heading line and one line for each of the two items.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("科目,序号,题号,题型,满分,知识点,实考人数,平均分,得分率"))
        << lines[0].toStdString();
    // k1 8, k2 3 (A of AB: 漏选分 2), k3 5: 1 has the mean (4 + 2 + 0) / 3.
    EXPECT_TRUE(lines[1].startsWith("数学,1,1,客观,4,集合,3,2,50")) << lines[1].toStdString();
    run = runCli(dir, {"query", "items", "核对"});
    EXPECT_EQ(run.exitCode, 1); // every score agrees
    EXPECT_EQ(runCli(dir, {"query", "items", "难度"}).exitCode, 1);

    // A refusal names the cell and writes nothing.
    {
        // This overwrites the score workbook with one whose cell C2 gives 7 marks for an item
        // worth 6. The count of 3 at the end shows that the rows of the first import were not
        // cleared by the refused one.
        auto writer = createWorkbookWriter(scores, WorkbookFormat::Xls);
        writeSheet(*writer, "小题分", {{"考号", "1", "2"}, {"k1", "A", "7"}});
        ASSERT_TRUE(writer->save().ok());
    }
    run = runCli(dir, {"import", "items", "数学", scores});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("第2行C列（2）：得分7超过满分6！")) << run.err.toStdString();
    EXPECT_EQ(scalar(store.db(), "SELECT count(*) FROM 数学小题分表").toInt(), 3);
}

// The demo's items: papers that add up to each subject's full marks, every
// kind of 评价, a few students for the check table, the same data from the
// same seed.
TEST(ItemDemo, ShowsEveryKindOfJudgement)
{
    // Holds one text per round, compared after the loop.
    QStringList dumps;
    for (int round = 0; round < 2; ++round) {
        TempStore store;
        Database &db = store.db();
        ASSERT_TRUE(fillDemoRegion(db, {2, 3, 600, 11}).ok());
        ASSERT_TRUE(fillDemoItems(db, 11).ok());
        SubjectList subjects;
        ASSERT_TRUE(loadSubjects(db, &subjects).ok());
        ASSERT_TRUE(computeItems(db, subjects).ok());
        for (const Subject &s : subjects) {
            SCOPED_TRACE(s.name.toStdString());
            ItemSettingList items;
            ASSERT_TRUE(loadItemSettings(db, s.name, &items).ok());
            EXPECT_GE(items.size(), 20);
            EXPECT_LE(items.size(), 25);
            // Item marks are summed as whole tenths, so the sum is compared exactly with the
            // subject's full marks times ten.
            int full = 0;
            for (const ItemSetting &item : items)
                full += item.fullTenths;
            EXPECT_EQ(full, s.full * 10);
            const int checks = scalar(db, "SELECT count(*) FROM Xtjcb WHERE 科目 = ?", {s.name}).toInt();
            EXPECT_GE(checks, 1);
            EXPECT_LE(checks, 8);
        }
        // The expected kinds stand in the order of their code points, as the sorted query returns
        // them, not from best to worst.
        EXPECT_EQ(columnTexts(db, "SELECT DISTINCT 评价 FROM Xtfxb ORDER BY 评价"),
                  QStringList({"优秀", "尚可", "答案可能有误", "良好", "较差"}));
        EXPECT_GT(scalar(db, "SELECT count(*) FROM Xxfxb").toInt(), 0);
        // In SQL, joining a text with NULL gives NULL, so coalesce keeps a row without a 相关区分度
        // from losing its whole text. Ordering by rowid makes the order of insertion part of the
        // comparison.
        dumps << columnTexts(db, "SELECT 科目||题号||平均分||coalesce(相关区分度,'-') FROM Xtfxb ORDER BY rowid")
                     .join(",");
    }
    EXPECT_EQ(dumps[0], dumps[1]);
}
