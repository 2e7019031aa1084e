#pragma once

// The readers and writers behind Workbook.h, one per file format.

#include "exchange/Workbook.h"

namespace tessarin {

// What any workbook can hold: the bounds of a spreadsheet's grid.
constexpr int kMaxSheetRows = 1048576;
constexpr int kMaxSheetColumns = 16384;

std::unique_ptr<WorkbookReader> openXlsxWorkbook(const QString &path, Status *status);
std::unique_ptr<WorkbookReader> openXlsWorkbook(const QString &path, Status *status);
std::unique_ptr<WorkbookWriter> createXlsxWriter(const QString &path);
std::unique_ptr<WorkbookWriter> createXlsWriter(const QString &path);

// The message for a file that cannot be read as a workbook.
QString damagedWorkbookMessage(const QString &path, const QString &detail);

} // namespace tessarin
