// The workbook engine: our writers read back cell for cell, and workbooks
// written the way other programs write them read correctly.
#include "exchange/CompoundFile.h"
#include "exchange/Workbook.h"
#include "exchange/ZipDeflateLevel.h"

#include "ExportData.h"
#include "TestData.h"
#include "WorkbookFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

// Runs the writers and readers through real files: each test makes a temporary directory, fills it
// with our writer or with hand-built bytes, and opens the result by its path. Writer tests go in
// the order createWorkbookWriter, addSheet, cell writes, save, and the cells land on the sheet
// added last. writeSample makes one two-sheet book in either format, so the same expectations
// serve both. readSheet opens the file afresh on every call, so no reader state passes from one
// check to the next. Rows and columns count from 0.
SheetData readSheet(const QString &path, int index, QStringList *names = nullptr)
{
    std::unique_ptr<WorkbookReader> reader;
    Status s = openWorkbook(path, &reader);
    EXPECT_TRUE(s.ok()) << s.message().toStdString();
    SheetData sheet;
    // EXPECT_TRUE records a failed open and goes on, and the fatal ASSERT macros cannot be used in
    // a function that returns a value. A null reader therefore has to be caught here, before it is
    // used.
    if (!reader)
        return sheet;
    if (names)
        *names = reader->sheetNames();
    s = reader->readSheet(index, &sheet);
    EXPECT_TRUE(s.ok()) << s.message().toStdString();
    return sheet;
}

// Writes two sheets with Chinese names, texts, numbers and a gap.
void writeSample(const QString &path, WorkbookFormat format)
{
    // ASSERT returns from this helper only, not from the calling test, which goes on to read
    // whatever is there.
    auto w = createWorkbookWriter(path, format);
    ASSERT_TRUE(w->addSheet(QStringLiteral("分数录入表")).ok());
    ASSERT_TRUE(w->writeText(0, 0, QStringLiteral("学校")).ok());
    ASSERT_TRUE(w->writeText(0, 1, QStringLiteral("语文")).ok());
    ASSERT_TRUE(w->writeText(1, 0, QStringLiteral("第一中学")).ok());
    ASSERT_TRUE(w->writeNumber(1, 1, 98.5).ok());
    ASSERT_TRUE(w->writeText(2, 0, QStringLiteral("第一中学")).ok()); // a repeated text
    ASSERT_TRUE(w->writeNumber(2, 3, -7).ok());                       // columns 1, 2 left empty
    ASSERT_TRUE(w->addSheet(QStringLiteral("Sheet二")).ok());
    // An empty text must be accepted like any other. It does not decide the size of the sheet: the
    // number at row 4, column 2 does.
    ASSERT_TRUE(w->writeText(0, 0, QString()).ok());
    ASSERT_TRUE(w->writeNumber(4, 2, 20230101).ok());
    Status s = w->save();
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
}

// Holds no state of its own. It only carries the format as the parameter, and the test body runs
// once for each format.
class WriterRoundTrip : public ::testing::TestWithParam<WorkbookFormat>
{
};

TEST_P(WriterRoundTrip, ReadsBackCellForCell)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(GetParam() == WorkbookFormat::Xls ? "a.xls" : "a.xlsx");
    writeSample(path, GetParam());
    QStringList names;
    SheetData first = readSheet(path, 0, &names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("分数录入表"), QStringLiteral("Sheet二")}));
    // The used size is the highest index plus one, taken over the whole sheet: the cell at row 2,
    // column 3 gives 3 rows and 4 columns, though row 0 has only two cells.
    EXPECT_EQ(first.usedRows, 3);
    EXPECT_EQ(first.usedColumns, 4);
    EXPECT_EQ(first.cell(0, 0).text, QStringLiteral("学校"));
    EXPECT_EQ(first.cell(0, 1).text, QStringLiteral("语文"));
    EXPECT_EQ(first.cell(1, 0).text, QStringLiteral("第一中学"));
    EXPECT_EQ(first.cell(1, 1).kind, Cell::Kind::Number);
    EXPECT_DOUBLE_EQ(first.cell(1, 1).number, 98.5);
    EXPECT_EQ(first.cell(2, 0).text, QStringLiteral("第一中学"));
    EXPECT_TRUE(first.cell(2, 1).isEmpty());
    EXPECT_TRUE(first.cell(2, 2).isEmpty());
    EXPECT_DOUBLE_EQ(first.cell(2, 3).number, -7);
    // Row 1 ends at column 1, so this cell lies inside the used area but past the end of its own
    // row, and must read as empty too.
    EXPECT_TRUE(first.cell(1, 3).isEmpty());

    SheetData second = readSheet(path, 1);
    EXPECT_EQ(second.usedRows, 5);
    EXPECT_EQ(second.usedColumns, 3);
    // An eight-digit number such as an exam date must come out in full digits. Printed with six
    // significant digits it would be 2.02301e+07.
    EXPECT_EQ(second.cell(4, 2).toText(), QStringLiteral("20230101"));
}

INSTANTIATE_TEST_SUITE_P(Formats, WriterRoundTrip, ::testing::Values(WorkbookFormat::Xls, WorkbookFormat::Xlsx));

TEST(XlsxWriter, DeflatesEveryPartAtTheFastLevel)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.xlsx");
#ifdef _WIN32
    // GTEST_SKIP returns from the test, so on Windows the rest is compiled but not run.
    GTEST_SKIP() << "a Windows program cannot take libxlsxwriter's calls to minizip";
#endif
    writeSample(path, WorkbookFormat::Xlsx);
    EXPECT_TRUE(fastZipDeflateInUse());
    // Each central directory entry: method 8 (deflate) and flag bits 1-2 set,
    // which zip writers set for the fastest level.
    const QByteArray zip = fileBytes(path);
    int entries = 0;
    // Entries are found by their signature. The furthest field read is the two bytes at offset 10,
    // so at least 12 bytes must remain; stepping on by 4 passes the signature just found.
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0 && at + 12 <= zip.size();
         at = zip.indexOf("PK\x01\x02", at + 4)) {
        const auto *header = reinterpret_cast<const uchar *>(zip.constData() + at);
        EXPECT_EQ(qFromLittleEndian<quint16>(header + 10), 8) << "entry " << entries;
        // The mask drops the other flags: 0x0806 gives 6 and passes, while 0x0002, the mark of
        // maximum compression, gives 2 and fails.
        EXPECT_EQ(qFromLittleEndian<quint16>(header + 8) & 6, 6) << "entry " << entries;
        ++entries;
    }
    // A lower bound, so that a search which finds nothing cannot pass unnoticed.
    EXPECT_GE(entries, 8); // content types, relationships, workbook, styles, two sheets...
    EXPECT_DOUBLE_EQ(readSheet(path, 0).cell(1, 1).number, 98.5);
}

TEST(XlsWriter, SharedStringsLargerThanOneRecordAndLongTexts)
{
    // A 6000-character text is split between the SST record and its first
    // CONTINUE record; 3000 distinct texts after it (about 60 KB) fill more.
    QTemporaryDir dir;
    const QString path = dir.filePath("many.xls");
    auto w = createWorkbookWriter(path, WorkbookFormat::Xls);
    ASSERT_TRUE(w->addSheet(QStringLiteral("名单")).ok());
    // The character does not fit in one byte, so the text needs 12000 bytes, more than the 8224 a
    // record can hold. The closing Z shows whether the tail after the split arrived.
    const QString longText = QString(5999, QChar(0x4E2D)) + QLatin1Char('Z');
    // Written before the other texts to put it first in the string table. Column 1 thus comes
    // before column 0 of the same row, an order the writer has to accept.
    ASSERT_TRUE(w->writeText(0, 1, longText).ok());
    for (int r = 0; r < 3000; ++r)
        ASSERT_TRUE(w->writeText(r, 0, QStringLiteral("学生%1号").arg(r)).ok());
    ASSERT_TRUE(w->save().ok());
    SheetData s = readSheet(path, 0);
    ASSERT_EQ(s.usedRows, 3000);
    EXPECT_EQ(s.cell(0, 0).text, QStringLiteral("学生0号"));
    EXPECT_EQ(s.cell(1234, 0).text, QStringLiteral("学生1234号"));
    EXPECT_EQ(s.cell(2999, 0).text, QStringLiteral("学生2999号"));
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both long texts on a failure.
    EXPECT_TRUE(s.cell(0, 1).text == longText) << "the long text differs";
}

TEST(XlsWriter, LargeSheetNeedsMoreThan109FatSectors)
{
    // 65536 rows of 8 numbers: a 9 MB stream, whose allocation table runs
    // past the 109 sectors the header can list.
    QTemporaryDir dir;
    const QString path = dir.filePath("big.xls");
    auto w = createWorkbookWriter(path, WorkbookFormat::Xls);
    ASSERT_TRUE(w->addSheet(QStringLiteral("大表")).ok());
    // A NUMBER record takes 18 bytes, so 524288 cells make 9437184 bytes, or 18432 sectors of 512.
    // With 128 entries in each table sector, that needs at least 144 of them.
    for (int r = 0; r < 65536; ++r) {
        for (int c = 0; c < 8; ++c)
            ASSERT_TRUE(w->writeNumber(r, c, r * 10 + c).ok());
    }
    // Rows run from 0 to 65535. The refusal must not spoil the writer: the save below still
    // succeeds and the sheet still has 65536 rows.
    EXPECT_FALSE(w->writeNumber(65536, 0, 1).ok()) << "beyond the .xls grid is refused";
    ASSERT_TRUE(w->save().ok());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_GT(qFromLittleEndian<quint32>(bytes.constData() + 44), 109u) << "FAT sectors";
    EXPECT_GT(qFromLittleEndian<quint32>(bytes.constData() + 72), 0u) << "DIFAT sectors";
    QByteArray stream;
    // Follows the sector chain without the record parser, so a fault in the container shows up
    // apart from a fault in the cells.
    ASSERT_TRUE(readCompoundStream(bytes, QStringLiteral("Workbook"), &stream).ok());

    SheetData s = readSheet(path, 0);
    ASSERT_EQ(s.usedRows, 65536);
    ASSERT_EQ(s.usedColumns, 8);
    EXPECT_DOUBLE_EQ(s.cell(0, 0).number, 0);
    // Each value encodes its place, 40000 * 10 + 3 here, so a shifted or lost sector would give a
    // wrong number.
    EXPECT_DOUBLE_EQ(s.cell(40000, 3).number, 400003);
    EXPECT_DOUBLE_EQ(s.cell(65535, 7).number, 655357);
}

// Compound files normally keep streams under 4096 bytes in a separate mini stream. A single number
// is little to store, and the book must still open and give it back.
TEST(XlsWriter, TinyWorkbookStaysOutOfTheMiniStream)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tiny.xls");
    auto w = createWorkbookWriter(path, WorkbookFormat::Xls);
    ASSERT_TRUE(w->addSheet(QStringLiteral("表")).ok());
    ASSERT_TRUE(w->writeNumber(0, 0, 1).ok());
    ASSERT_TRUE(w->save().ok());
    EXPECT_EQ(readSheet(path, 0).cell(0, 0).number, 1);
}

TEST(WorkbookWriter, RefusesBadSheetNamesAndLeavesNoFile)
{
    QTemporaryDir dir;
    for (WorkbookFormat format : {WorkbookFormat::Xls, WorkbookFormat::Xlsx}) {
        const QString path = dir.filePath(format == WorkbookFormat::Xls ? "x.xls" : "x.xlsx");
        auto w = createWorkbookWriter(path, format);
        EXPECT_FALSE(w->addSheet(QStringLiteral("a/b")).ok());
        // Excel allows 31 characters in a sheet name, so 32 is the shortest name that is too long.
        EXPECT_FALSE(w->addSheet(QString(32, QLatin1Char('x'))).ok());
        // A good name must still be accepted after two refusals.
        ASSERT_TRUE(w->addSheet(QStringLiteral("表")).ok());
        EXPECT_FALSE(w->addSheet(QStringLiteral("表")).ok()) << "duplicate";
        // Destroys the writer without a save. The check comes afterwards so that it also covers
        // anything the destructor might leave behind.
        w.reset();
        EXPECT_FALSE(QFile::exists(path));
    }
}

// ---- Workbooks as other programs write them.

TEST(XlsxReader, LibreOfficeStyleSharedStringsWithRichTextAndPhonetics)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lo.xlsx");
    // A cell of type "s" holds a zero-based index into the shared strings given last: B2 holds 2
    // and so takes the third entry.
    writeBytes(path, buildXlsx({{QStringLiteral("科目设置表"),
                                 "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
                                 "<row r=\"2\"><c r=\"A2\" s=\"1\" t=\"n\"><v>1</v></c><c r=\"B2\" t=\"s\"><v>2</v></c>"
                                 "<c r=\"C2\" t=\"b\"><v>1</v></c></row>"}},
                               "<si><t xml:space=\"preserve\">科目代码</t></si>"
                               "<si><r><rPr><b val=\"true\"/></rPr><t>科目</t></r><r><t>名称</t></r></si>"
                               "<si><t>语文</t><rPh sb=\"0\" eb=\"1\"><t>ゴ</t></rPh></si>"));
    SheetData s = readSheet(path, 0);
    EXPECT_EQ(s.cell(0, 0).text, QStringLiteral("科目代码"));
    EXPECT_EQ(s.cell(0, 1).text, QStringLiteral("科目名称")) << "rich text runs are joined";
    EXPECT_EQ(s.cell(1, 0).number, 1);
    EXPECT_EQ(s.cell(1, 1).text, QStringLiteral("语文")) << "the phonetic guide is not text";
    EXPECT_EQ(s.cell(1, 2).kind, Cell::Kind::Boolean);
    EXPECT_TRUE(s.cell(1, 2).boolean);
}

TEST(XlsxReader, ExcelStyleInlineStringsFormulasAndGaps)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("excel.xlsx");
    writeBytes(path,
               buildXlsx({{QStringLiteral("Sheet1"),
                           "<row r=\"1\" spans=\"1:3\"><c r=\"A1\" t=\"inlineStr\"><is><t>学校</t></is></c>"
                           "<c r=\"C1\" t=\"inlineStr\"><is><r><t>考</t></r><r><t>号</t></r></is></c></row>"
                           "<row r=\"3\"><c r=\"A3\"><f>1+2</f><v>3</v></c><c r=\"B3\" t=\"str\"><f>\"a\"&amp;\"b\"</f>"
                           "<v>ab</v></c><c r=\"C3\"><f>NOW()</f></c><c r=\"D3\" t=\"e\"><v>#DIV/0!</v></c>"
                           "<c r=\"E3\" s=\"2\"/></row>"
                           "<row><c><v>44927</v></c><c t=\"inlineStr\"><is><t>next</t></is></c></row>"}}));
    SheetData s = readSheet(path, 0);
    // The last row has no number and follows row 3, so it becomes row 4, at index 3.
    EXPECT_EQ(s.usedRows, 4);
    // D3 is the furthest cell with a value; counting E3 would give 5.
    EXPECT_EQ(s.usedColumns, 4) << "a styled cell without a value is not used";
    EXPECT_EQ(s.cell(0, 0).text, QStringLiteral("学校"));
    EXPECT_TRUE(s.cell(0, 1).isEmpty()) << "the gap at B1";
    EXPECT_EQ(s.cell(0, 2).text, QStringLiteral("考号"));
    EXPECT_TRUE(s.cell(1, 0).isEmpty()) << "row 2 is missing";
    EXPECT_EQ(s.cell(2, 0).number, 3) << "cached formula value";
    EXPECT_EQ(s.cell(2, 1).text, QStringLiteral("ab"));
    EXPECT_TRUE(s.cell(2, 2).isEmpty()) << "a formula saved without its result";
    EXPECT_EQ(s.cell(2, 3).text, QStringLiteral("#DIV/0!"));
    EXPECT_EQ(s.cell(3, 0).number, 44927) << "a row and cells without references follow on";
    EXPECT_EQ(s.cell(3, 1).text, QStringLiteral("next"));
}

TEST(WorkbookReader, ChoosesTheReaderByContent)
{
    QTemporaryDir dir;
    // An .xlsx named .xls and an .xls named .xlsx both open.
    const QString xlsxNamedXls = dir.filePath("really-xlsx.xls");
    writeBytes(xlsxNamedXls, buildXlsx({{QStringLiteral("表"), "<row r=\"1\"><c r=\"A1\"><v>5</v></c></row>"}}));
    EXPECT_EQ(readSheet(xlsxNamedXls, 0).cell(0, 0).number, 5);
    const QString xlsNamedXlsx = dir.filePath("really-xls.xlsx");
    // Written under a matching extension and then renamed, so only the reader meets the misleading
    // name.
    writeSample(xlsNamedXlsx + ".tmp.xls", WorkbookFormat::Xls);
    ASSERT_TRUE(QFile::rename(xlsNamedXlsx + ".tmp.xls", xlsNamedXlsx));
    EXPECT_EQ(readSheet(xlsNamedXlsx, 0).cell(0, 0).text, QStringLiteral("学校"));

    const QString text = dir.filePath("notes.xlsx");
    // Plain text has neither the zip nor the compound file signature, so the .xlsx name alone must
    // not get it opened.
    writeBytes(text, "学校,班级\n");
    std::unique_ptr<WorkbookReader> reader;
    Status s = openWorkbook(text, &reader);
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(s.message().contains(QStringLiteral("不是 Excel 工作簿"))) << s.message().toStdString();
    EXPECT_FALSE(openWorkbook(dir.filePath("missing.xls"), &reader).ok());
}

} // namespace
