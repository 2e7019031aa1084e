/*
 * Checks the export of a grid to a temporary workbook by writing it and reading the file back. The
 * tests cover which texts become number cells, the switch to xlsx when a grid has too many rows
 * for xls, and the failure when no temporary folder can be made. ExportedFile owns the folder of
 * each written file and removes it when it goes out of scope.
 */
#include "TestData.h"

#include "exchange/GridExport.h"
#include "exchange/Workbook.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// Removes the export's folder with the test.
struct ExportedFile
{
    QString path;
    // The whole folder goes, not just the file. The check for an empty path matters: after a
    // failed export the path would stand for the current folder, and that would be deleted
    // instead.
    ~ExportedFile()
    {
        if (!path.isEmpty())
            QFileInfo(path).dir().removeRecursively();
    }
};

SheetData readFirstSheet(const QString &path)
{
    std::unique_ptr<WorkbookReader> reader;
    Status s = openWorkbook(path, &reader);
    EXPECT_TRUE(s.ok()) << s.message().toStdString();
    SheetData sheet;
    // The reader is used only after a successful open; otherwise the failure is recorded and the
    // caller gets an empty sheet.
    if (s) {
        EXPECT_TRUE(reader->readSheet(0, &sheet).ok());
    }
    return sheet;
}

} // namespace

TEST(GridExport, NumbersInTheirUsualFormBecomeNumbersEverythingElseStaysText)
{
    struct Case
    {
        QString text;
        Cell::Kind kind;
    };
    // A text becomes a number only if the number would read back as the same text. 01 would return
    // as 1 and 85.50 as 85.5, and 18 digits are more than a double holds exactly.
    const Case cases[] = {
        {"85.5", Cell::Kind::Number},
        {"120", Cell::Kind::Number},
        {"-3", Cell::Kind::Number},
        {"01", Cell::Kind::Text},
        {"1e5", Cell::Kind::Text},
        {"85.50", Cell::Kind::Text},
        {"inf", Cell::Kind::Text},
        {"张三", Cell::Kind::Text},
        {"", Cell::Kind::Empty},
        {" 7", Cell::Kind::Text},
        {"123456789012345678", Cell::Kind::Text},
    };
    for (const QString &extension : {QString(".xlsx"), QString(".xls")}) {
        SCOPED_TRACE(extension.toStdString());
        GridTexts grid{{"文本", "序号"}, int(std::size(cases)), [&](int row, int column) {
                           return column == 0 ? cases[row].text : QString::number(row);
                       }};
        ExportedFile file;
        ASSERT_TRUE(writeGridWorkbook(grid, "结果", extension, &file.path).ok());
        EXPECT_TRUE(file.path.endsWith("/结果" + extension)) << file.path.toStdString();
        const SheetData sheet = readFirstSheet(file.path);
        EXPECT_EQ(sheet.cell(0, 0).text, "文本");
        EXPECT_EQ(sheet.cell(0, 1).text, "序号");
        for (int row = 0; row < int(std::size(cases)); ++row) {
            SCOPED_TRACE(cases[row].text.toStdString());
            // Row 0 holds the captions, so grid row n is sheet row n + 1.
            const Cell &cell = sheet.cell(row + 1, 0);
            EXPECT_EQ(cell.kind, cases[row].kind);
            EXPECT_EQ(cell.toText(), cases[row].text); // reads back as the grid showed it
        }
    }
}

TEST(GridExport, AGridTooLargeForXlsIsWrittenAsXlsx)
{
    // An xls sheet ends at 65536 rows, so the requested extension cannot be kept and the returned
    // path ends in .xlsx.
    const int rows = 70000;
    GridTexts grid{{"片名次"}, rows, [](int row, int) { return QString::number(row + 1); }};
    ExportedFile file;
    ASSERT_TRUE(writeGridWorkbook(grid, "查询结果", ".xls", &file.path).ok());
    EXPECT_TRUE(file.path.endsWith("/查询结果.xlsx")) << file.path.toStdString();
    const SheetData sheet = readFirstSheet(file.path);
    EXPECT_EQ(sheet.usedRows, rows + 1);
    EXPECT_EQ(sheet.cell(rows, 0).toText(), "70000");
}

TEST(GridExport, WithoutATemporaryFolderNothingIsWrittenAndTheReasonIsGiven)
{
    // TMPDIR names the temporary folder on Linux, TMP and TEMP on Windows.
    const QList<const char *> variables{"TMPDIR", "TMP", "TEMP"};
    QList<QByteArray> saved;
    for (const char *name : variables) {
        saved << qgetenv(name);
        qputenv(name, "/nonexistent/tessarin");
    }
    GridTexts grid{{"学校"}, 1, [](int, int) { return QString("一中"); }};
    QString path;
    const Status s = writeGridWorkbook(grid, "查询结果", ".xlsx", &path);
    // The variables are put back before any check, as later tests in the same process need them. A
    // null array means the variable was not set, so it is unset again and not left as an empty
    // value.
    for (qsizetype i = 0; i < variables.size(); ++i)
        saved[i].isNull() ? qunsetenv(variables[i]) : qputenv(variables[i], saved[i]);
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(s.message().startsWith("无法建立临时文件夹")) << s.message().toStdString();
    EXPECT_TRUE(path.isEmpty()) << path.toStdString();
}
