#pragma once

// The readers and writers behind Workbook.h, one per file format.

#include "exchange/Workbook.h"

namespace tessarin {

// What any workbook can hold: the bounds of a spreadsheet's grid.
constexpr int kMaxSheetRows = 1048576;
constexpr int kMaxSheetColumns = 16384;

// No part of a genuine workbook comes near this; a larger claim (an .xlsx part
// that claims or inflates past it, an .xls file larger than it) is a damaged
// file or a zip bomb.
constexpr qint64 kMaxPartBytes = 512ll * 1024 * 1024;

// Fills one sheet for a reader and keeps its memory bounded by what the sheet
// really holds: a row holds its cells up to its last value, so a lone cell far
// to the right costs every slot before it.
class SheetBuilder
{
  public:
    explicit SheetBuilder(SheetData *sheet)
        : m_sheet(sheet)
    {
    }
    // False, and nothing set, once the sheet would hold more cells than this
    // system imports.
    bool set(int row, int column, Cell cell);

  private:
    static constexpr qint64 kMaxCellSlots = 16'000'000;
    SheetData *m_sheet;
    qint64 m_slots = 0;
};

std::unique_ptr<WorkbookReader> openXlsxWorkbook(const QString &path, Status *status);
std::unique_ptr<WorkbookReader> openXlsWorkbook(const QString &path, Status *status);
std::unique_ptr<WorkbookWriter> createXlsxWriter(const QString &path);
std::unique_ptr<WorkbookWriter> createXlsWriter(const QString &path);

// The message for a file that cannot be read as a workbook.
QString damagedWorkbookMessage(const QString &path, const QString &detail);

} // namespace tessarin
