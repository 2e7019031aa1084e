#pragma once

#include "store/Status.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace tessarin {

// One cell as a reader found it. Dates arrive as their serial numbers, the way
// a spreadsheet stores them; a formula cell holds the result its program saved
// with it (a formula saved without a result reads as empty).
struct Cell
{
    enum class Kind : unsigned char { Empty, Text, Number, Boolean };

    Kind kind = Kind::Empty;
    bool boolean = false;
    double number = 0;
    QString text;

    static Cell fromText(QString t);
    static Cell fromNumber(double n);
    static Cell fromBoolean(bool b);

    bool isEmpty() const { return kind == Kind::Empty; }
    // The value as a spreadsheet would show it in a text column: numbers
    // without a trailing ".0" (20230101, 1.5), booleans as TRUE/FALSE.
    QString toText() const;
};

// One worksheet, rows from sheet row 1 (the header) on. A row holds its cells
// up to its last non-empty one; cells beyond that, and rows beyond the end of
// `rows`, are empty.
struct SheetData
{
    // The used area, always anchored at A1: rows (header included) and columns
    // up to the last cell that holds a value. An empty sheet measures 0 x 0.
    int usedRows = 0;
    int usedColumns = 0;
    std::vector<std::vector<Cell>> rows;

    // row and column count from 0 (row 0 is the header row).
    const Cell &cell(int row, int column) const;
    std::vector<Cell> header() const;
    int dataRowCount() const { return usedRows > 0 ? usedRows - 1 : 0; }

    // Sets a cell and keeps the used area in step (readers and tests).
    void set(int row, int column, Cell cell);
};

enum class WorkbookFormat { Xls, Xlsx };

// Receives the rows of a sheet read row after row: `row` counts from 0 (the
// header row), `cells` hold the row's cells up to its last value. Rows
// without any value are not handed over. The cells are valid during the call
// only. A failure returned ends the read, which then returns that failure.
using RowVisitor = std::function<Status(int row, const std::vector<Cell> &cells)>;
// The share of the sheet read so far, from 0 to 1; the last call, when the
// whole sheet has been read, gives 1.
using ReadProgress = std::function<void(double share)>;

// Reads a workbook: sheet names in tab order and one sheet at a time.
class WorkbookReader
{
  public:
    virtual ~WorkbookReader() = default;
    virtual QStringList sheetNames() const = 0;
    // The whole sheet at once.
    virtual Status readSheet(int index, SheetData *out) = 0;
    // The sheet row after row, top to bottom, each row once, without holding
    // the sheet (an .xlsx sheet is parsed as it is inflated; an .xls sheet,
    // at most 65,536 rows, is read first and then handed over). A sheet
    // whose rows are stored out of order is refused.
    virtual Status streamSheet(int index, const RowVisitor &visit, const ReadProgress &progress = {}) = 0;
};

// The rows of a sheet in memory handed over as streamSheet hands them: top
// to bottom, rows without a value left out, progress by the rows passed.
Status streamRows(const SheetData &sheet, const RowVisitor &visit, const ReadProgress &progress = {});

// Opens `path` with the reader its content calls for (a zip archive is an
// .xlsx, a compound file an .xls), whatever the extension says. Anything else,
// and any damage found while opening, is refused with a message.
Status openWorkbook(const QString &path, std::unique_ptr<WorkbookReader> *reader);

// Reads the sheet named `sheetName` (exact name) of an open workbook.
Status readSheetByName(WorkbookReader &reader, const QString &sheetName, SheetData *out);

// Writes a new workbook. Sheets are added in tab order and filled one after
// another; within a sheet rows are written top to bottom (cells of one row in
// any order). Nothing appears at the path until save() succeeds; an existing
// file there is replaced only then.
class WorkbookWriter
{
  public:
    virtual ~WorkbookWriter() = default;
    virtual Status addSheet(const QString &name) = 0;
    // row and column count from 0 and refer to the last added sheet.
    virtual Status writeText(int row, int column, const QString &text) = 0;
    virtual Status writeNumber(int row, int column, double value) = 0;
    virtual Status save() = 0;
};

// .xls (BIFF8) or .xlsx by the extension of `path` (.xls: BIFF8, else .xlsx).
WorkbookFormat formatForPath(const QString &path);
std::unique_ptr<WorkbookWriter> createWorkbookWriter(const QString &path, WorkbookFormat format);

// A sheet name both formats accept: 1 to 31 characters, none of : \ / ? * [ ]
// and no apostrophe at either end. Empty when it is fine, else the reason.
QString sheetNameProblem(const QString &name);

} // namespace tessarin
