/*
 * Exports exam result tables to .xlsx and .xls workbooks and checks the files by reading them
 * back. A typical test fills a temporary database, loads its subjects, runs one of the export
 * functions into a temporary folder and compares sheet names and cells with the tables they came
 * from. The other half of the contract is what happens when an export does not succeed: with no
 * data, a stop from the progress callback or too many rows, an earlier file must keep its bytes
 * and no extra file may appear. The last test checks which folders may be chosen as a target.
 */
#include "ExportData.h"
#include "SampleRegion.h"
#include "TestData.h"
#include "WorkbookFixtures.h"

#include "exchange/GroupExport.h"
#include "exchange/Workbook.h"
#include "store/Database.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// Gives each test its own database and output folder, so a listing of the folder shows just what
// that test wrote. The subject list stays empty until fill() runs.
class TableExportTest : public ::testing::Test
{
  protected:
    // Loads the subjects only after the region is filled, because they are read back from the
    // database. A fatal assertion in here ends fill() and not the calling test.
    void fill(bool analyse)
    {
        fillExportRegion(store.db(), analyse);
        ASSERT_TRUE(loadSubjects(store.db(), &subjects).ok());
    }
    QString path(const QString &name) const { return QDir(out.path()).filePath(name); }
    QStringList subjectNames() const
    {
        QStringList names;
        for (const Subject &s : subjects)
            names << s.name;
        return names;
    }

    TempStore store;
    QTemporaryDir out;
    SubjectList subjects;
};

} // namespace

TEST_F(TableExportTest, EveryMenuItemWritesItsSheetsWithTheTablesRows)
{
    fill(true);
    using P = TableExportItem::Procedure;
    // Rows are looked up by menu item, so their order here does not matter.
    const struct
    {
        const char *menuItem;
        const char *firstColumn; // of every sheet
    } cases[] = {
        {"Kmsetuptoexcel", "科目代码"}, {"Bjxxbtoexcel", "序号"},   {"Fszbtoexcel", "学校"},
        {"Pllyftoexcel", "序号"},       {"Xllyftoexcel", "学校"},   {"Bllyftoexcel", "学校"},
        {"Jllyftoexcel", "学校"},       {"Xzfsjfbtoexcel", "学校"}, {"Bzfsjfbtoexcel", "学校"},
        {"Zfmcbtoexcel", "学校"},       {"Fdrsbtoexcel", "学校"},   {"Dkpmtoexcel", "学校"},
        {"Bfdrsbtoexcel", "学校"},      {"Xzffdrstoexcel", "学校"},
    };
    // A menu item added to the program without a row here fails at this point instead of going
    // untested.
    ASSERT_EQ(tableExportItems().size(), std::size(cases));
    for (const char *extension : {".xlsx", ".xls"}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.menuItem) + extension);
            const TableExportItem *item = findTableExportItem(QLatin1String(c.menuItem));
            // Has to be fatal, since the item is dereferenced on the next line.
            ASSERT_NE(item, nullptr);
            const QString file = path(item->title + QLatin1String(extension));
            const ExportResult result = exportTableItem(store.db(), subjects, *item, file);
            ASSERT_TRUE(result.ok()) << result.message.toStdString();
            // The equality works both ways: an .xls file must start with these four bytes, and an
            // .xlsx file must not.
            EXPECT_EQ(formatForPath(file) == WorkbookFormat::Xls, fileBytes(file).startsWith("\xD0\xCF\x11\xE0"));

            // The expected sheets depend on the item's procedure: one sheet named after the title
            // for a plain table, otherwise a list built from the subjects, either from a table per
            // subject or from one table divided by subject.
            QList<ExportSheet> sheets;
            if (item->procedure == P::Table)
                sheets = {{item->table, item->title, {}, false}};
            else if (item->procedure == P::SubjectTables)
                sheets = subjectTableSheets(subjects, item->table);
            else
                sheets = tableBySubjectSheets(subjects, item->table);
            // A plain table has a single sheet named after its title, so the comparison with the
            // subject names applies to the other two procedures only.
            if (item->procedure != P::Table) {
                EXPECT_EQ(sheetNamesOf(file), subjectNames());
            }
            expectWorkbookHolds(store.db(), file, sheets);

            // Opened again to check the header itself: cell (0, 0) is the first column name, and
            // it must be the same on each sheet of the workbook.
            std::unique_ptr<WorkbookReader> reader;
            ASSERT_TRUE(openWorkbook(file, &reader).ok());
            for (int i = 0; i < reader->sheetNames().size(); ++i) {
                SheetData sheet;
                ASSERT_TRUE(reader->readSheet(i, &sheet).ok());
                EXPECT_EQ(sheet.cell(0, 0).text, QString::fromUtf8(c.firstColumn));
            }
        }
    }
    // The names the menu promises.
    EXPECT_EQ(sheetNamesOf(path("班总分分段人数统表.xlsx")), QStringList{"班总分分段人数统表"});
}

TEST_F(TableExportTest, KeepsTextsNumbersAndEmptyCellsApart)
{
    fill(true);
    const QString file = path("总分排名.xlsx");
    ASSERT_TRUE(ExportTable(store.db(), "Zfmcb", "总分排名", file).ok());
    std::unique_ptr<WorkbookReader> reader;
    ASSERT_TRUE(openWorkbook(file, &reader).ok());
    SheetData sheet;
    ASSERT_TRUE(reader->readSheet(0, &sheet).ok());
    // Finds a column by its header text, so the checks do not depend on column positions. It
    // captures sheet by reference and searches the header anew on each call, which is why it also
    // works for the second workbook read below. An unknown name records a failure and falls back
    // to column 0.
    const auto column = [&](const char *name) {
        const std::vector<Cell> header = sheet.header();
        for (size_t c = 0; c < header.size(); ++c) {
            if (header[c].text == QString::fromUtf8(name))
                return int(c);
        }
        ADD_FAILURE() << name;
        return 0;
    };
    // Row 0 is the header, so 0 can stand for "not found" and the search starts at 1.
    int row = 0;
    for (int r = 1; r < sheet.usedRows; ++r) {
        if (sheet.cell(r, column("考号")).text == "0012")
            row = r;
    }
    ASSERT_GT(row, 0) << "the exam number 0012 kept its zeros as text";
    EXPECT_EQ(sheet.cell(row, column("考号")).kind, Cell::Kind::Text);
    // This student has a 语文 score but none in 数学. The gap must come back as an empty cell, not as
    // 0 or an empty text.
    EXPECT_TRUE(sheet.cell(row, column("数学")).isEmpty());
    EXPECT_EQ(sheet.cell(row, column("语文")).kind, Cell::Kind::Number);
    // Without a 数学 score there is no total and no rank: an empty cell.
    EXPECT_TRUE(sheet.cell(row, column("片名次")).isEmpty());
    EXPECT_EQ(sheet.cell(row, column("学校")).kind, Cell::Kind::Text);
    // Counts the ranked rows, so that the loop cannot pass merely because all ranks are empty.
    int ranked = 0;
    for (int r = 1; r < sheet.usedRows; ++r) {
        if (!sheet.cell(r, column("片名次")).isEmpty()) {
            EXPECT_EQ(sheet.cell(r, column("片名次")).kind, Cell::Kind::Number);
            ++ranked;
        }
    }
    EXPECT_GT(ranked, 0);

    // Rates keep their two decimals as numbers.
    const QString rates = path("片两率一分表.xlsx");
    ASSERT_TRUE(ExportTable(store.db(), "Pllyfb", "片两率一分表", rates).ok());
    ASSERT_TRUE(openWorkbook(rates, &reader).ok());
    ASSERT_TRUE(reader->readSheet(0, &sheet).ok());
    // Row 1 is the first data row. It is compared with the first row by rowid, so this relies on
    // the export keeping the table's row order.
    const Cell &average = sheet.cell(1, column("平均分"));
    ASSERT_EQ(average.kind, Cell::Kind::Number);
    EXPECT_DOUBLE_EQ(average.number, scalar(store.db(), "SELECT 平均分 FROM Pllyfb ORDER BY rowid LIMIT 1").toDouble());
}

TEST_F(TableExportTest, TheGroupWorkbooksHoldTheirSheetsInOrder)
{
    fill(true);
    const struct
    {
        int kind;
        const char *file;
        QStringList sheets; // empty: one per subject
    } cases[] = {
        {1, "原始数据表.xlsx", {"科目设置表", "班级信息表", "分数总表"}},
        {2,
         "总分相关统计表.xlsx",
         {"校总分生均分表", "班总分生均表", "个人总分排名表", "班总分分段人数表", "校总分分段人数表", "片两率一分表"}},
        {3, "单科校两率一分统计表.xlsx", {}},
        {4, "单科班两率一分统计表.xlsx", {}},
        {5, "单科教师两率一分统计表.xlsx", {}},
        {6, "单科分数排名统计表.xlsx", {}},
        {7, "单科分段人数统计表.xlsx", {}},
        // Without admission lines 上线统计 and 临界生 hold their column names only.
        {8, "质量分析表.xlsx", {"全片", "学校", "班级", "上线统计", "临界生", "标准分"}},
        // Without item scores the paper analysis's tables hold their column names only.
        {9, "试卷分析表.xlsx", {"试卷分析表", "小题分析表", "小题单位表", "选项分析表", "知识点分析表", "小题核对表"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const ExportResult result = ExportGroupWorkbook(store.db(), subjects, c.kind, out.path(), ".xlsx");
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        const QString file = path(QString::fromUtf8(c.file));
        EXPECT_EQ(groupWorkbookPath(out.path(), c.kind, ".xlsx"), file);
        // An empty list in the cases stands for the subject names, in subject order.
        EXPECT_EQ(sheetNamesOf(file), c.sheets.isEmpty() ? subjectNames() : c.sheets);
        const QList<ExportSheet> sheets = groupWorkbookSheets(c.kind, subjects);
        // Only kinds 3 to 5, the 两率一分 workbooks per subject, leave out the table's first column;
        // kind 6, also per subject, keeps it.
        for (const ExportSheet &s : sheets)
            EXPECT_EQ(s.dropFirstColumn, c.kind >= 3 && c.kind <= 5);
        expectWorkbookHolds(store.db(), file, sheets);
    }
    // Each kind writes one file, so the folder must hold as many entries as there are kinds. A new
    // kind without a case above, or a leftover file, breaks the equality.
    EXPECT_EQ(folderEntries(out.path()).size(), groupWorkbookCount());
    EXPECT_TRUE(groupWorkbookPath("/data/成绩", 1, ".xls").endsWith("/data/成绩/原始数据表.xls"));
}

TEST_F(TableExportTest, NothingToExportWritesNothingAndKeepsTheFile)
{
    fill(false); // no analysis: the result tables are empty or missing
    // Only 语文 gets a row. The export by subject therefore finds data for one subject and none for
    // the others, and must still report no data instead of writing a partial workbook.
    ASSERT_TRUE(store.db().exec("INSERT INTO Xllyfb(序号, 学校, 科目) VALUES (1, '一中', '语文')").ok());
    const QByteArray old("an earlier export");
    const QString none = noExportDataMessage();
    const struct
    {
        const char *name;
        // Receives the path of the prepared file. The two group workbook cases ignore it, because
        // they derive their file name from the kind and write into out.
        std::function<ExportResult(const QString &)> run;
        QString message;
    } cases[] = {
        {"empty table", [&](const QString &f) { return ExportTable(store.db(), "Pllyfb", "片两率一分表", f); }, none},
        {"missing table", [&](const QString &f) { return ExportTable(store.db(), "Zffdfstjb", "x", f); }, none},
        {"no subjects",
         [&](const QString &f) { return exportTableItem(store.db(), {}, *findTableExportItem("Fszbtoexcel"), f); },
         none},
        {"a later subject without rows",
         [&](const QString &f) { return ExportTableBySubject(store.db(), subjects, "Xllyfb", f); }, none},
        {"missing subject tables",
         [&](const QString &f) { return ExportSubjectTables(store.db(), subjects, "单科分段人数表", f); }, none},
        {"group workbook before the analysis",
         [&](const QString &) { return ExportGroupWorkbook(store.db(), subjects, 2, out.path(), ".xlsx"); },
         "总分相关统计表中没有可导出的数据！\r\n\r\n你可能没有进行此项分析统计。"},
        {"per-subject group workbook",
         [&](const QString &) { return ExportGroupWorkbook(store.db(), subjects, 6, out.path(), ".xlsx"); },
         "单科分数排名统计表中没有可导出的数据！\r\n\r\n你可能没有进行此项分析统计。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so the listing below would reveal a temporary file left
        // beside the old one.
        QTemporaryDir folder;
        const QString file = QDir(folder.path()).filePath("导出.xlsx");
        writeBytes(file, old);
        const ExportResult result = c.run(file);
        EXPECT_EQ(result.outcome, ExportResult::Outcome::NoData);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(fileBytes(file), old);
        EXPECT_EQ(folderEntries(folder.path()), QStringList{"导出.xlsx"});
    }
    // Covers the group workbook cases, whose target is this folder and not the one made in the
    // loop.
    EXPECT_TRUE(folderEntries(out.path()).isEmpty());
}

TEST_F(TableExportTest, AStoppedOrFailedExportLeavesTheFileByteForByte)
{
    fill(true);
    const QByteArray old("an earlier export");
    const QString file = path("单科排名表.xlsx");
    writeBytes(file, old);

    // Progress is measured against the rows of all subject tables together, not those of the
    // current sheet.
    qint64 rows = 0;
    for (const Subject &s : subjects)
        rows += scalar(store.db(), QStringLiteral("SELECT count(*) FROM \"%1单科排名表\"").arg(s.name)).toLongLong();
    int calls = 0;
    QStringList sheetsSeen;
    const ExportResult stopped =
        ExportSubjectTables(store.db(), subjects, "单科排名表", file, [&](const ExportProgress &p) {
            sheetsSeen << p.sheet;
            EXPECT_EQ(p.total, rows);
            // Returning false stops the export: calls 1 and 2 give true, and call 3 compares 3 < 3
            // and gives false.
            return ++calls < 3;
        });
    EXPECT_EQ(stopped.outcome, ExportResult::Outcome::Stopped);
    // Only the first three reports are compared, so a further call after the stop would not matter
    // here.
    EXPECT_EQ(sheetsSeen.mid(0, 3), subjectNames().mid(0, 3));
    EXPECT_EQ(fileBytes(file), old);
    EXPECT_EQ(folderEntries(out.path()), QStringList{"单科排名表.xlsx"});

    // More rows than an .xls sheet holds: refused with a hint at .xlsx.
    ASSERT_TRUE(store.db()
                    .exec("CREATE TABLE Big AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < 65536) SELECT i AS 号 FROM n")
                    .ok());
    // Big has 65536 rows; with the header the sheet needs 65537, one more than the 65536 rows of
    // the .xls format.
    const QString xls = path("big.xls");
    writeBytes(xls, old);
    const ExportResult failed = ExportTable(store.db(), "Big", "Big", xls);
    EXPECT_EQ(failed.outcome, ExportResult::Outcome::Failed);
    EXPECT_TRUE(failed.message.contains(".xlsx")) << failed.message.toStdString();
    EXPECT_EQ(fileBytes(xls), old);
    EXPECT_EQ(folderEntries(out.path()), (QStringList{"big.xls", "单科排名表.xlsx"}));

    // The same rows fit an .xlsx sheet, and the old file is then replaced.
    const QString xlsx = path("big.xlsx");
    writeBytes(xlsx, old);
    ASSERT_TRUE(ExportTable(store.db(), "Big", "Big", xlsx).ok());
    std::unique_ptr<WorkbookReader> reader;
    SheetData sheet;
    ASSERT_TRUE(openWorkbook(xlsx, &reader).ok());
    ASSERT_TRUE(reader->readSheet(0, &sheet).ok());
    // The header plus 65536 data rows. As the header takes row 0, row r holds the number r, and
    // the last index is 65536.
    EXPECT_EQ(sheet.usedRows, 65537);
    EXPECT_EQ(sheet.cell(65536, 0).number, 65536);
}

TEST_F(TableExportTest, OneSheetPerSubjectHoweverMany)
{
    SampleRegion region(store.db());
    SubjectList many;
    for (int i = 1; i <= 13; ++i)
        many.append(subject(QStringLiteral("科目%1").arg(i), 100, 80, 60));
    region.setSubjects(many);
    // Each subject needs a row, since a single subject without one turns the whole export into "no
    // data".
    for (const Subject &s : many)
        ASSERT_TRUE(store.db()
                        .exec("INSERT INTO Xllyfb(序号, 学校, 科目, 平均分) VALUES (1, '一中', ?, 71.25)", {s.name})
                        .ok());
    ASSERT_TRUE(ExportGroupWorkbook(store.db(), many, 3, out.path(), ".xls").ok());
    const QString file = path("单科校两率一分统计表.xls");
    QStringList names;
    for (const Subject &s : many)
        names << s.name;
    EXPECT_EQ(sheetNamesOf(file), names);
    // The group workbook of kind 3 must hold the same sheets as the export of Xllyfb by subject,
    // here for 13 subjects.
    expectWorkbookHolds(store.db(), file, tableBySubjectSheets(many, "Xllyfb"));
}

TEST(ExportFolder, RootsAndMissingFoldersAreRefused)
{
    QTemporaryDir dir;
    // "/tmp/.." must be recognised as the root although it is not spelled "/", so comparing the
    // text alone is not enough. A trailing slash does not make a folder invalid, and a missing
    // folder is refused without counting as a root.
    const struct
    {
        QString folder;
        bool root;
        bool ok;
    } cases[] = {
        {"/", true, false},
        {"/tmp/..", true, false},
        {dir.path(), false, true},
        {dir.path() + "/", false, true},
        {dir.path() + "/没有", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        EXPECT_EQ(isRootFolder(c.folder), c.root);
        const Status s = checkExportFolder(c.folder);
        EXPECT_EQ(s.ok(), c.ok);
        // The wording is fixed for roots only; for the missing folder just the refusal is checked.
        if (c.root) {
            EXPECT_EQ(s.message(), "不能选择保存在根目录中，你可以选择一个文件夹来保存导出的数据。");
        }
    }
}
