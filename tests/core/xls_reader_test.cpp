// The .xls reader on workbooks built record by record: shared strings split
// across CONTINUE records, formula results, BIFF5 code pages, every cell
// record, and damage of every kind refused with a message.
#include "exchange/CompoundFile.h"
#include "exchange/Workbook.h"
#include "platform/CodePages.h"

#include "TestData.h"
#include "WorkbookFixtures.h"
#include "XlsFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

class XlsReaderTest : public ::testing::Test
{
  protected:
    // Opens the workbook; the reader, or null with the refusal in *status.
    std::unique_ptr<WorkbookReader> open(const QByteArray &bytes, Status *status)
    {
        const QString path = dir.filePath(QStringLiteral("book%1.xls").arg(++files));
        writeBytes(path, bytes);
        std::unique_ptr<WorkbookReader> reader;
        *status = openWorkbook(path, &reader);
        return reader;
    }

    SheetData readFirst(const QByteArray &bytes, QStringList *names = nullptr)
    {
        Status s;
        auto reader = open(bytes, &s);
        EXPECT_TRUE(s.ok()) << s.message().toStdString();
        SheetData sheet;
        if (!reader)
            return sheet;
        if (names)
            *names = reader->sheetNames();
        s = reader->readSheet(0, &sheet);
        EXPECT_TRUE(s.ok()) << s.message().toStdString();
        return sheet;
    }

    QTemporaryDir dir;
    int files = 0;
};

QByteArray number(int row, int column, double v)
{
    return biffRecord(0x0203, cellHead(row, column) + le64(v));
}

QByteArray labelSst(int row, int column, quint32 index)
{
    return biffRecord(0x00FD, cellHead(row, column) + le32(index));
}

// A FORMULA record without tokens whose saved result is `result`.
QByteArray formula(int row, int column, const QByteArray &result)
{
    return biffRecord(0x0006, cellHead(row, column) + result + le16(0) + le32(0) + le16(0));
}

// The result bytes of a formula that saved a non-number: kind 0 text (in the
// STRING record that follows), 1 boolean, 2 error, 3 empty text.
QByteArray markedResult(quint8 kind, quint8 value = 0)
{
    QByteArray r(8, '\0');
    r[0] = char(kind);
    r[2] = char(value);
    r[6] = char(0xFF);
    r[7] = char(0xFF);
    return r;
}

QByteArray utf16(const QString &s)
{
    QByteArray b;
    for (const QChar c : s)
        b += le16(c.unicode());
    return b;
}

TEST_F(XlsReaderTest, SharedStringsSplitAcrossContinueRecordsWithRichTextAndPhonetics)
{
    // "ABCD" is stored as bytes in the SST record; its last four characters
    // go on in the first CONTINUE, which repeats the option byte (now UTF-16).
    // "班级" carries two formatting runs and 6 bytes of phonetic data; its
    // second run and the phonetic bytes lie in the second CONTINUE, which has
    // no option byte (no characters continue there). "end" follows.
    QByteArray sst = le32(4) + le32(4) + wideString(QStringLiteral("学校"));
    sst += le16(8) + QByteArray(1, '\x00') + "ABCD";
    QByteArray continue1 = QByteArray(1, '\x01') + utf16(QStringLiteral("中文字符"));
    continue1 += le16(2) + QByteArray(1, '\x0D') + le16(2) + le32(6) + utf16(QStringLiteral("班级")) + le32(0x00010000);
    QByteArray continue2 = le32(0x00010001) + QByteArray(6, 'x');
    continue2 += le16(3) + QByteArray(1, '\x00') + "end";
    const QByteArray globals = biffRecord(0x00FC, sst) + biffRecord(0x003C, continue1) + biffRecord(0x003C, continue2);

    const SheetData s = readFirst(buildXls(
        {{QStringLiteral("表"), labelSst(0, 0, 0) + labelSst(0, 1, 1) + labelSst(0, 2, 2) + labelSst(0, 3, 3)}},
        globals));
    EXPECT_EQ(s.cell(0, 0).text, QStringLiteral("学校"));
    EXPECT_EQ(s.cell(0, 1).text, QStringLiteral("ABCD中文字符"));
    EXPECT_EQ(s.cell(0, 2).text, QStringLiteral("班级"));
    EXPECT_EQ(s.cell(0, 3).text, QStringLiteral("end"));
}

TEST_F(XlsReaderTest, OurWriterRoundTripsStringsSplitAtEveryPlace)
{
    // A first text that ends 0 to 9 bytes short of the shared string record's
    // end, then a text longer than a record: its header and characters land
    // on every side of the split.
    for (int first = 4100; first < 4110; ++first) {
        SCOPED_TRACE(first);
        const QString path = dir.filePath(QStringLiteral("split%1.xls").arg(first));
        const QString a = QString(first, QChar(0x7532));
        const QString b = QStringLiteral("乙") + QString(5000, QLatin1Char('b'));
        auto w = createWorkbookWriter(path, WorkbookFormat::Xls);
        ASSERT_TRUE(w->addSheet(QStringLiteral("表")).ok());
        ASSERT_TRUE(w->writeText(0, 0, a).ok());
        ASSERT_TRUE(w->writeText(0, 1, b).ok());
        ASSERT_TRUE(w->writeText(1, 0, QStringLiteral("丙")).ok());
        ASSERT_TRUE(w->save().ok());
        std::unique_ptr<WorkbookReader> reader;
        ASSERT_TRUE(openWorkbook(path, &reader).ok());
        SheetData s;
        ASSERT_TRUE(reader->readSheet(0, &s).ok());
        EXPECT_TRUE(s.cell(0, 0).text == a);
        EXPECT_TRUE(s.cell(0, 1).text == b);
        EXPECT_EQ(s.cell(1, 0).text, QStringLiteral("丙"));
    }
}

TEST_F(XlsReaderTest, FormulaCellsGiveTheirSavedResults)
{
    // A text result longer than one record: the STRING record runs on into
    // a CONTINUE record that repeats the option byte.
    const QString longText = QString(5000, QChar(0x6587));
    const QByteArray longUtf16 = utf16(longText);
    const QByteArray longString = biffRecord(0x0207, le16(5000) + QByteArray(1, '\x01') + longUtf16.left(8000)) +
                                  biffRecord(0x003C, QByteArray(1, '\x01') + longUtf16.mid(8000));
    QByteArray records;
    records += formula(0, 0, le64(218.5));
    records += formula(1, 0, markedResult(0));
    records += biffRecord(0x04BC, QByteArray(10, '\0')); // a shared formula between FORMULA and STRING
    records += biffRecord(0x0207, wideString(QStringLiteral("第一中学-张三")));
    records += formula(2, 0, markedResult(1, 1));
    records += formula(3, 0, markedResult(2, 0x07));
    records += formula(4, 0, markedResult(3));
    records += formula(5, 0, markedResult(0)); // its STRING is missing: a cell comes first
    records += number(5, 1, 1);
    records += formula(6, 0, markedResult(0)) + longString;

    const SheetData s = readFirst(buildXls({{QStringLiteral("表"), records}}));
    EXPECT_EQ(s.cell(0, 0).kind, Cell::Kind::Number);
    EXPECT_DOUBLE_EQ(s.cell(0, 0).number, 218.5);
    EXPECT_EQ(s.cell(1, 0).text, QStringLiteral("第一中学-张三"));
    EXPECT_EQ(s.cell(2, 0).kind, Cell::Kind::Boolean);
    EXPECT_TRUE(s.cell(2, 0).boolean);
    EXPECT_EQ(s.cell(3, 0).text, QStringLiteral("#DIV/0!"));
    EXPECT_TRUE(s.cell(4, 0).isEmpty()) << "an empty text result";
    EXPECT_TRUE(s.cell(5, 0).isEmpty());
    EXPECT_DOUBLE_EQ(s.cell(5, 1).number, 1);
    EXPECT_TRUE(s.cell(6, 0).text == longText) << "the long text result differs";
}

TEST_F(XlsReaderTest, Biff5TextsFollowTheCodePage)
{
    // An Excel 5.0/95 workbook from older Chinese software: CODEPAGE 936, the
    // sheet name and LABEL texts in GBK bytes.
    const QByteArray school = *platform::encodeCodePage(936, QStringLiteral("第一中学"));
    const QByteArray records = biffRecord(0x0204, cellHead(0, 0) + le16(quint16(school.size())) + school) +
                               biffRecord(0x0204, cellHead(0, 1) + le16(5) + "Zhang") +
                               biffRecord(0x027E, cellHead(1, 0) + le32((150u << 2) | 2)) + number(1, 1, 98.5);
    QStringList names;
    const SheetData s =
        readFirst(buildXls({{QStringLiteral("成绩"), records}}, biffRecord(0x0042, le16(936)), true), &names);
    EXPECT_EQ(names, QStringList{QStringLiteral("成绩")});
    EXPECT_EQ(s.cell(0, 0).text, QStringLiteral("第一中学"));
    EXPECT_EQ(s.cell(0, 1).text, QStringLiteral("Zhang"));
    EXPECT_DOUBLE_EQ(s.cell(1, 0).number, 150);
    EXPECT_DOUBLE_EQ(s.cell(1, 1).number, 98.5);
}

TEST_F(XlsReaderTest, EveryCellRecordAndTheSheetList)
{
    QByteArray records = biffRecord(0x0200, le32(0) + le32(3) + le16(0) + le16(6) + le16(0)); // DIMENSIONS
    records += biffRecord(0x027E, cellHead(0, 0) + le32((9850u << 2) | 3));                   // RK: 98.50
    records += biffRecord(0x027E, cellHead(0, 1) + le32(0x3FE00000));                         // RK: the double 0.5
    records += biffRecord(0x027E, cellHead(0, 2) + le32(quint32(-7 * 4) | 2));
    // MULRK: row 1, columns 1..3.
    records += biffRecord(0x00BD, le16(1) + le16(1) + le16(15) + le32(1u << 2 | 2) + le16(15) + le32(2u << 2 | 2) +
                                      le16(15) + le32(3u << 2 | 2) + le16(3));
    records += biffRecord(0x0205, cellHead(2, 0) + QByteArray("\x01\x00", 2)); // TRUE
    records += biffRecord(0x0205, cellHead(2, 1) + QByteArray("\x2A\x01", 2)); // #N/A
    records += biffRecord(0x0201, cellHead(2, 4));                             // BLANK
    records += biffRecord(0x00BE, le16(2) + le16(6) + le16(15) + le16(15) + le16(7));
    // An embedded chart: a substream of its own whose records are no cells.
    records += biffRecord(0x0809, le16(0x0600) + le16(0x0020) + QByteArray(12, '\0')) + number(9, 9, 99) +
               biffRecord(0x000A, {});
    records += number(2, 3, 20230101);

    XlsSheet hidden{QStringLiteral("隐藏"), number(0, 0, 5), 1, 0};
    XlsSheet chart{QStringLiteral("图表"), {}, 0, 2};
    QStringList names;
    const SheetData s = readFirst(buildXls({{QStringLiteral("数据"), records}, hidden, chart}), &names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("数据"), QStringLiteral("隐藏")}))
        << "hidden sheets are listed, chart sheets hold no cells and are not";
    EXPECT_EQ(s.usedRows, 3);
    EXPECT_EQ(s.usedColumns, 4);
    EXPECT_DOUBLE_EQ(s.cell(0, 0).number, 98.5);
    EXPECT_DOUBLE_EQ(s.cell(0, 1).number, 0.5);
    EXPECT_DOUBLE_EQ(s.cell(0, 2).number, -7);
    EXPECT_TRUE(s.cell(1, 0).isEmpty());
    EXPECT_DOUBLE_EQ(s.cell(1, 1).number, 1);
    EXPECT_DOUBLE_EQ(s.cell(1, 3).number, 3);
    EXPECT_EQ(s.cell(2, 0).kind, Cell::Kind::Boolean);
    EXPECT_TRUE(s.cell(2, 0).boolean);
    EXPECT_EQ(s.cell(2, 1).text, QStringLiteral("#N/A"));
    EXPECT_EQ(s.cell(2, 3).toText(), QStringLiteral("20230101"));
}

TEST_F(XlsReaderTest, DamageIsRefusedWithAMessage)
{
    const QByteArray twoStrings =
        biffRecord(0x00FC, le32(2) + le32(5) + wideString(QStringLiteral("甲")) + wideString(QStringLiteral("乙")));
    const QByteArray overlong = le16(0x0203) + le16(0xFFFF) + cellHead(0, 0);
    // 110 allocation table sectors: the header lists 109, the DIFAT sector
    // the rest, and that sector is the file's last, cut short.
    QByteArray cutDifat = buildCompoundFile(QStringLiteral("Workbook"), {}).left(512);
    cutDifat.replace(44, 4, le32(110));
    cutDifat.replace(68, 8, le32(110) + le32(1));
    cutDifat += QByteArray(110 * 512 + 10, '\0');
    QByteArray farSheet = xlsStream({{QStringLiteral("表"), {}}});
    farSheet.replace(farSheet.indexOf(QByteArray("\x85\x00", 2)) + 4, 4, le32(0x7FFFFFF0)); // BOUNDSHEET offset
    struct Case
    {
        const char *what;
        QByteArray workbook;
        bool refusedAtOpen; // else when the first sheet is read
        QString messagePart;
    } cases[] = {
        {"a NUMBER record cut short", buildXls({{QStringLiteral("表"), biffRecord(0x0203, cellHead(0, 0))}}), false,
         QStringLiteral("记录（类型 0x0203）已损坏")},
        {"a cell record claiming more bytes than the stream holds",
         buildXls({{QStringLiteral("表"), number(0, 0, 1) + overlong}}), false, QStringLiteral("超出了数据流的末尾")},
        {"a globals record claiming more bytes than the stream holds",
         buildXls({{QStringLiteral("表"), {}}}, biffRecord(0x0042, le16(936)) + overlong), true,
         QStringLiteral("超出了数据流的末尾")},
        {"an SST count larger than its strings, a cell asking for a missing one",
         buildXls({{QStringLiteral("表"), labelSst(0, 0, 1) + labelSst(1, 0, 3)}}, twoStrings), false,
         QStringLiteral("不存在的共享字符串 3")},
        {"a shared string with more characters than the record holds",
         buildXls({{QStringLiteral("表"), {}}},
                  biffRecord(0x00FC, le32(1) + le32(1) + le16(100) + QByteArray(1, '\x01') + "ab")),
         true, QStringLiteral("共享字符串表已损坏")},
        {"a sheet offset beyond the stream", buildCompoundFile(QStringLiteral("Workbook"), farSheet), false,
         QStringLiteral("工作表的位置超出了数据流")},
        {"a MULRK whose length is no whole number of values",
         buildXls({{QStringLiteral("表"), biffRecord(0x00BD, le16(0) + le16(0) + le16(15) + le32(2) + le16(0) + "x")}}),
         false, QStringLiteral("记录（类型 0x00bd）已损坏")},
        {"a cell beyond the last column", buildXls({{QStringLiteral("表"), number(0, 20000, 1)}}), false,
         QStringLiteral("超出了工作表的范围")},
        {"a DIFAT sector cut short", cutDifat, true, QStringLiteral("DIFAT 链无效")},
        {"a password-protected workbook", buildXls({{QStringLiteral("表"), {}}}, biffRecord(0x002F, le16(1))), true,
         QStringLiteral("密码保护")},
        {"a stream that is no workbook", buildCompoundFile(QStringLiteral("Workbook"), QByteArray(100, 'x')), true,
         QStringLiteral("不是 Excel 97-2003 工作簿")},
        {"a compound file without a workbook stream", buildCompoundFile(QStringLiteral("Other"), QByteArray(10, 'x')),
         true, QStringLiteral("找不到数据流")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Status s;
        auto reader = open(c.workbook, &s);
        if (!c.refusedAtOpen) {
            ASSERT_TRUE(s.ok()) << s.message().toStdString();
            SheetData sheet;
            s = reader->readSheet(0, &sheet);
            EXPECT_EQ(sheet.usedRows, 0) << "nothing half-read is handed out";
        }
        EXPECT_FALSE(s.ok());
        EXPECT_TRUE(s.message().startsWith(QStringLiteral("无法读取工作簿"))) << s.message().toStdString();
        EXPECT_TRUE(s.message().contains(c.messagePart)) << s.message().toStdString();
    }
}

TEST_F(XlsReaderTest, AnSstCountLargerThanItsStringsStillReadsTheStringsThere)
{
    const QByteArray twoStrings =
        biffRecord(0x00FC, le32(2) + le32(5) + wideString(QStringLiteral("甲")) + wideString(QStringLiteral("乙")));
    const SheetData s =
        readFirst(buildXls({{QStringLiteral("表"), labelSst(0, 0, 0) + labelSst(0, 1, 1)}}, twoStrings));
    EXPECT_EQ(s.cell(0, 0).text, QStringLiteral("甲"));
    EXPECT_EQ(s.cell(0, 1).text, QStringLiteral("乙"));
}

} // namespace
