// A sheet read row after row: the same cells as the sheet read whole, rows in
// order, a stop from the receiver ending the read, progress to the end.
#include "exchange/Workbook.h"

#include "TestData.h"
#include "WorkbookFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessarin;
using namespace tessarin::test;

namespace {

struct Streamed
{
    Status status;
    SheetData sheet;        // the delivered rows put together
    QList<int> rows;        // in delivery order
    QList<double> shares;   // every progress report
    bool wellFormed = true; // every row non-empty and ending with a value
};

Streamed stream(WorkbookReader &reader, int index, int stopAfter = -1)
{
    Streamed out;
    out.status = reader.streamSheet(
        index,
        [&](int row, const std::vector<Cell> &cells) {
            if (out.rows.size() == stopAfter)
                return Status::failure(QStringLiteral("停"));
            out.rows << row;
            out.wellFormed = out.wellFormed && !cells.empty() && !cells.back().isEmpty();
            for (size_t c = 0; c < cells.size(); ++c)
                out.sheet.set(row, int(c), cells[c]);
            return Status::success();
        },
        [&](double share) { out.shares << share; });
    return out;
}

void expectSameCells(const SheetData &streamed, const SheetData &whole)
{
    ASSERT_EQ(streamed.usedRows, whole.usedRows);
    ASSERT_EQ(streamed.usedColumns, whole.usedColumns);
    for (int r = 0; r < whole.usedRows; ++r) {
        for (int c = 0; c < whole.usedColumns; ++c) {
            SCOPED_TRACE(QStringLiteral("row %1, column %2").arg(r + 1).arg(c + 1).toStdString());
            const Cell &a = streamed.cell(r, c);
            const Cell &b = whole.cell(r, c);
            EXPECT_EQ(a.kind, b.kind);
            EXPECT_EQ(a.text, b.text);
            EXPECT_EQ(a.number, b.number);
            EXPECT_EQ(a.boolean, b.boolean);
        }
    }
}

bool ascending(const QList<int> &rows)
{
    return std::adjacent_find(rows.begin(), rows.end(), std::greater_equal<int>()) == rows.end();
}

} // namespace

// Files of other programs (and of an .xlsx written by hand the way lax
// writers write) stream the cells the whole read finds, top to bottom.
TEST(WorkbookStream, DeliversTheCellsOfTheWholeSheetInOrder)
{
    QTemporaryDir dir;
    const QString lax = dir.filePath("lax.xlsx");
    writeBytes(lax, buildXlsx({{QStringLiteral("表"),
                                "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>考号</t></is></c>"
                                "<c r=\"C1\" t=\"s\"><v>0</v></c></row>"
                                "<row r=\"2\"><c r=\"B2\" s=\"1\"/></row>" // a styled cell, no value
                                "<row r=\"3\"><c r=\"B3\"><v>2.5</v></c><c r=\"A4\"><v>7</v></c>"
                                "<c><v>8</v></c></row>"
                                "<row><c><v>9</v></c></row>"}},
                              "<si><t>语文</t></si>"));
    const QStringList files{sourcePath("tests/fixtures/xls/libreoffice.xls"),
                            sourcePath("tests/fixtures/xls/libreoffice.xlsx"),
                            sourcePath("tests/fixtures/xls/xlwt.xls"), lax};
    for (const QString &path : files) {
        std::unique_ptr<WorkbookReader> reader;
        ASSERT_TRUE(openWorkbook(path, &reader).ok());
        for (int i = 0; i < reader->sheetNames().size(); ++i) {
            SCOPED_TRACE(QStringLiteral("%1, sheet %2").arg(path).arg(i + 1).toStdString());
            SheetData whole;
            ASSERT_TRUE(reader->readSheet(i, &whole).ok());
            const Streamed streamed = stream(*reader, i);
            ASSERT_TRUE(streamed.status.ok()) << streamed.status.message().toStdString();
            EXPECT_TRUE(ascending(streamed.rows));
            EXPECT_TRUE(streamed.wellFormed);
            expectSameCells(streamed.sheet, whole);
            ASSERT_FALSE(streamed.shares.isEmpty());
            EXPECT_TRUE(std::is_sorted(streamed.shares.begin(), streamed.shares.end()));
            EXPECT_EQ(streamed.shares.last(), 1);
        }
    }
    // The lax sheet: the empty row 2 is left out; a cell naming row 4 inside
    // row 3 starts row 4, which the cell without a reference continues.
    std::unique_ptr<WorkbookReader> reader;
    ASSERT_TRUE(openWorkbook(lax, &reader).ok());
    const Streamed streamed = stream(*reader, 0);
    EXPECT_EQ(streamed.rows, QList<int>({0, 2, 3, 4}));
    EXPECT_EQ(streamed.sheet.cell(0, 2).text, QStringLiteral("语文"));
    EXPECT_EQ(streamed.sheet.cell(3, 1).number, 8);
    EXPECT_EQ(streamed.sheet.cell(4, 0).number, 9);
}

// Rows stored out of order cannot be handed over top to bottom: the stream
// refuses them, the whole read still puts each cell in its place.
TEST(WorkbookStream, RowsOutOfOrderAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("order.xlsx");
    writeBytes(path, buildXlsx({{QStringLiteral("表"), "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                                       "<row r=\"3\"><c r=\"A3\"><v>3</v></c></row>"
                                                       "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row>"}}));
    std::unique_ptr<WorkbookReader> reader;
    ASSERT_TRUE(openWorkbook(path, &reader).ok());
    const Streamed streamed = stream(*reader, 0);
    EXPECT_TRUE(streamed.status.message().endsWith(
        QStringLiteral("工作表“表”的行次序有误，第2行出现在第3行之后（可在 Excel 中打开并另存后再导入）")))
        << streamed.status.message().toStdString();
    SheetData whole;
    ASSERT_TRUE(reader->readSheet(0, &whole).ok());
    EXPECT_EQ(whole.cell(1, 0).number, 2);
    EXPECT_EQ(whole.cell(2, 0).number, 3);
}

class LargeSheetStream : public ::testing::TestWithParam<WorkbookFormat>
{
};

// A failure from the receiver ends the read at once and is what the read
// returns; the reader then streams the sheet again from the top to the end.
TEST_P(LargeSheetStream, AStopEndsTheReadAndTheNextReadIsWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(GetParam() == WorkbookFormat::Xls ? "large.xls" : "large.xlsx");
    constexpr int kRows = 30000;
    {
        auto writer = createWorkbookWriter(path, GetParam());
        ASSERT_TRUE(writer->addSheet(QStringLiteral("小题分")).ok());
        for (int r = 0; r < kRows; ++r) {
            ASSERT_TRUE(writer->writeText(r, 0, QStringLiteral("k%1").arg(r)).ok());
            ASSERT_TRUE(writer->writeNumber(r, 1, r % 7).ok());
            ASSERT_TRUE(writer->writeText(r, 2, r % 2 ? QStringLiteral("AB") : QStringLiteral("C")).ok());
        }
        ASSERT_TRUE(writer->save().ok());
    }
    std::unique_ptr<WorkbookReader> reader;
    ASSERT_TRUE(openWorkbook(path, &reader).ok());

    const Streamed stopped = stream(*reader, 0, 1000);
    EXPECT_EQ(stopped.status.message(), QStringLiteral("停"));
    EXPECT_EQ(stopped.rows.size(), 1000);
    EXPECT_EQ(stopped.rows.last(), 999);
    if (GetParam() == WorkbookFormat::Xlsx) {
        // The .xlsx part is parsed as it is inflated: the stop leaves most
        // of it unread.
        EXPECT_TRUE(stopped.shares.isEmpty() || stopped.shares.last() < 0.5);
    }

    const Streamed whole = stream(*reader, 0);
    ASSERT_TRUE(whole.status.ok()) << whole.status.message().toStdString();
    EXPECT_EQ(whole.rows.size(), kRows);
    EXPECT_EQ(whole.sheet.cell(kRows - 1, 0).text, QStringLiteral("k%1").arg(kRows - 1));
    EXPECT_EQ(whole.sheet.cell(kRows - 1, 2).text, QStringLiteral("AB"));
    EXPECT_GT(whole.shares.size(), 2) << "progress while the sheet is read";
    EXPECT_TRUE(std::is_sorted(whole.shares.begin(), whole.shares.end()));
    EXPECT_EQ(whole.shares.last(), 1);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, LargeSheetStream, ::testing::Values(WorkbookFormat::Xls, WorkbookFormat::Xlsx),
                         [](const auto &info) { return info.param == WorkbookFormat::Xls ? "Xls" : "Xlsx"; });
