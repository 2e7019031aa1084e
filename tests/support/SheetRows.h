#pragma once

#include "exchange/Workbook.h"

#include <QList>
#include <QStringList>

namespace tessarin::test {

// A sheet read from a workbook, given row by row: every cell a text, an empty
// one left blank (a 选科 sheet, as offices type it).
SheetData textSheet(const QList<QStringList> &rows);

} // namespace tessarin::test
