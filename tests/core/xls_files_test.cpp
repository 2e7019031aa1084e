// Workbook files kept in tests/fixtures: files other programs wrote read back
// as they wrote them, and damaged files (and every input that once crashed a
// reader) are refused with a message instead of crashing.
#include "exchange/Workbook.h"

#include "TestData.h"

#include <QDir>

#include <gtest/gtest.h>

#include <variant>

using namespace tessarin;
using namespace tessarin::test;

namespace {

QStringList filesIn(const QString &folder)
{
    QStringList paths;
    const QDir dir(sourcePath(folder));
    for (const QString &name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!name.endsWith(QLatin1String(".md")) && !name.endsWith(QLatin1String(".py")))
            paths << dir.filePath(name);
    }
    return paths;
}

using Value = std::variant<QString, double, bool>;

struct Expected
{
    int row;
    int column;
    Value value;
};

void expectCell(const SheetData &sheet, const Expected &e)
{
    SCOPED_TRACE(testing::Message() << "row " << e.row + 1 << " column " << e.column + 1);
    const Cell &cell = sheet.cell(e.row, e.column);
    if (const auto *text = std::get_if<QString>(&e.value)) {
        EXPECT_EQ(cell.kind, Cell::Kind::Text);
        EXPECT_TRUE(cell.text == *text) << cell.text.left(40).toStdString();
    } else if (const auto *number = std::get_if<double>(&e.value)) {
        EXPECT_EQ(cell.kind, Cell::Kind::Number);
        EXPECT_DOUBLE_EQ(cell.number, *number);
    } else {
        EXPECT_EQ(cell.kind, Cell::Kind::Boolean);
        EXPECT_EQ(cell.boolean, std::get<bool>(e.value));
    }
}

// The cells make_fixtures.py writes into every file.
const QString longText = QString(8999, QChar(0x957F)) + QLatin1Char('Z');
const QList<Expected> written = {
    {0, 0, QStringLiteral("学校")},
    {0, 1, QStringLiteral("班级")},
    {0, 2, QStringLiteral("考号")},
    {0, 3, QStringLiteral("姓名")},
    {0, 4, QStringLiteral("语文")},
    {0, 5, QStringLiteral("数学")},
    {1, 0, QStringLiteral("第一中学")},
    {1, 1, 1.0},
    {1, 2, 20230001.0},
    {1, 3, QStringLiteral("张三")},
    {1, 4, 98.5},
    {1, 5, 120.0},
    {2, 0, QStringLiteral("第二中学")},
    {2, 1, 2.0},
    {2, 2, 20230002.0},
    {2, 3, QStringLiteral("李四")},
    {2, 4, 0.0},
    {2, 5, -3.0},
    {3, 0, QStringLiteral("实验中学")},
    {3, 1, 12.0},
    {3, 2, 20230003.0},
    {3, 3, QStringLiteral("王五")},
    {3, 4, 150.0},
    {3, 5, 75.25},
    {3, 7, longText},
    {5, 1, 1234567.125},
};

TEST(WorkbookFiles, OtherProgramsFilesReadAsTheyWroteThem)
{
    const struct
    {
        const char *file;
        QList<Expected> own;
    } files[] = {
        {"tests/fixtures/xls/xlwt.xls", {{5, 0, true}, {5, 2, false}}},
        // LibreOffice stores booleans as the numbers 1 and 0, and saves a
        // formula cell with its result. In .xls a text result it has not
        // recalculated after loading is saved as 0.
        {"tests/fixtures/xls/libreoffice.xls",
         {{5, 0, 1.0},
          {5, 2, 0.0},
          {1, 6, 218.5},
          {2, 6, -3.0},
          {1, 7, 0.0},
          {2, 7, false},
          {3, 6, QStringLiteral("#DIV/0!")}}},
        {"tests/fixtures/xls/libreoffice.xlsx",
         {{5, 0, 1.0},
          {5, 2, 0.0},
          {1, 6, 218.5},
          {2, 6, -3.0},
          {1, 7, QStringLiteral("第一中学-张三")},
          {2, 7, false},
          {3, 6, QStringLiteral("#DIV/0!")}}},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.file);
        std::unique_ptr<WorkbookReader> reader;
        Status s = openWorkbook(sourcePath(QString::fromUtf8(f.file)), &reader);
        ASSERT_TRUE(s.ok()) << s.message().toStdString();
        EXPECT_EQ(reader->sheetNames(), (QStringList{QStringLiteral("分数录入表"), QStringLiteral("隐藏表")}))
            << "the hidden sheet is listed";
        SheetData sheet;
        s = reader->readSheet(0, &sheet);
        ASSERT_TRUE(s.ok()) << s.message().toStdString();
        for (const Expected &e : written + f.own)
            expectCell(sheet, e);
        EXPECT_TRUE(sheet.cell(4, 0).isEmpty());
        EXPECT_TRUE(sheet.cell(4, 3).isEmpty()) << "a formatted empty cell";
        EXPECT_EQ(sheet.usedRows, 6);
        EXPECT_EQ(sheet.usedColumns, 8);
        SheetData hidden;
        ASSERT_TRUE(reader->readSheet(1, &hidden).ok());
        expectCell(hidden, {0, 0, QStringLiteral("隐藏")});
    }
}

// Opens a file and reads every sheet; the first refusal, or success.
Status readEverything(const QString &path)
{
    std::unique_ptr<WorkbookReader> reader;
    if (Status s = openWorkbook(path, &reader); !s)
        return s;
    for (int i = 0; i < reader->sheetNames().size(); ++i) {
        SheetData sheet;
        if (Status s = reader->readSheet(i, &sheet); !s)
            return s;
    }
    return Status::success();
}

TEST(WorkbookFiles, DamagedWorkbooksAreRefusedWithAMessage)
{
    // Mutated workbooks on which the former .xls library read out of bounds
    // or crashed.
    const QStringList damaged = filesIn(QStringLiteral("tests/fixtures/damaged-xls"));
    ASSERT_FALSE(damaged.isEmpty());
    for (const QString &path : damaged) {
        SCOPED_TRACE(path.toStdString());
        const Status s = readEverything(path);
        EXPECT_FALSE(s.ok());
        EXPECT_TRUE(s.message().startsWith(QStringLiteral("无法读取工作簿"))) << s.message().toStdString();
    }
}

TEST(WorkbookFiles, InputsThatOnceCrashedAReaderNoLongerDo)
{
    // Every input the fuzzer ever found a fault with; reading them must end,
    // with the sheets or with a message. (Run under the sanitizers by
    // scripts/fuzz.sh; here they guard the release build.)
    for (const QString &path : filesIn(QStringLiteral("tests/fixtures/crashers"))) {
        SCOPED_TRACE(path.toStdString());
        const Status s = readEverything(path);
        EXPECT_TRUE(s.ok() || !s.message().isEmpty());
    }
}

} // namespace
