// What other readers accept in an .xlsx, ours accepts too: bytes after the
// central directory, and cells holding an empty inline text.
#include "WorkbookFixtures.h"

#include "exchange/Workbook.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

Status readFirstSheet(const QString &path, SheetData *sheet)
{
    std::unique_ptr<WorkbookReader> reader;
    if (Status s = openWorkbook(path, &reader); !s)
        return s;
    return reader->readSheet(0, sheet);
}

const QByteArray Rows =
    "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>考号</t></is></c>"
    "<c r=\"B1\" t=\"inlineStr\"><is><t>姓名</t></is></c></row>"
    "<row r=\"2\"><c r=\"A2\"><v>1001</v></c><c r=\"B2\" t=\"inlineStr\"><is><t>张三</t></is></c></row>";

TEST(XlsxTolerance, BytesAfterTheCentralDirectoryAreIgnored)
{
    QTemporaryDir dir;
    for (const QByteArray &tail : {QByteArray(1, '\0'), QByteArray(37, 'x'), QByteArray(4096, '\0')}) {
        SCOPED_TRACE(tail.size());
        const QString path = QDir(dir.path()).filePath("tail.xlsx");
        writeBytes(path, buildXlsx({{"Sheet1", Rows}}) + tail);
        SheetData sheet;
        const Status read = readFirstSheet(path, &sheet);
        ASSERT_TRUE(read.ok()) << read.message().toStdString();
        EXPECT_EQ(sheet.usedRows, 2);
        EXPECT_EQ(sheet.cell(1, 1).toText(), "张三");
    }
    // A damaged part is still refused when it is read.
    QByteArray damaged = buildXlsx({{"Sheet1", Rows}});
    const qsizetype at = damaged.indexOf("张三");
    ASSERT_GT(at, 0);
    damaged[at] = 'X';
    const QString path = QDir(dir.path()).filePath("damaged.xlsx");
    writeBytes(path, damaged + "trailing");
    SheetData sheet;
    EXPECT_FALSE(readFirstSheet(path, &sheet).ok());
}

TEST(XlsxTolerance, AnEmptyInlineTextIsAnEmptyCell)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("empty.xlsx");
    // A trailing column and a trailing row of empty inline texts, as some
    // programs write them for cells that were cleared.
    writeBytes(path, buildXlsx({{"Sheet1", Rows + "<row r=\"1\"><c r=\"C1\" t=\"inlineStr\"><is><t></t></is></c></row>"
                                                  "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t/></is></c>"
                                                  "<c r=\"C3\" t=\"inlineStr\"><is></is></c></row>"}}));
    SheetData sheet;
    const Status read = readFirstSheet(path, &sheet);
    ASSERT_TRUE(read.ok()) << read.message().toStdString();
    EXPECT_EQ(sheet.usedColumns, 2);
    EXPECT_EQ(sheet.usedRows, 2);
    EXPECT_EQ(sheet.header().size(), 2u);
    EXPECT_TRUE(sheet.cell(2, 0).isEmpty());
}

} // namespace
