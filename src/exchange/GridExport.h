#pragma once

#include "store/Status.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tessarin {

// What a data grid shows, as texts: the column captions and each cell's text,
// both in the grid's column order.
struct GridTexts
{
    QStringList captions;
    int rowCount = 0;
    std::function<QString(int row, int column)> text;
};

// The workbook kind of a grid export: the extension rule applied to the
// installed spreadsheet version (".xls" for "2003", else ".xlsx").
QString gridExportExtension();

// Writes the grid into the first sheet ("Sheet1") of a new workbook
// `stem` + `extension` in a new folder of its own under the system's temporary
// folder: the captions in row 1, the texts from row 2. A text that is a number
// in its usual form (85.5, 120) is stored as that number, the way a
// spreadsheet takes a typed number; every other text as it stands ("01" keeps
// its zero). A grid too large for .xls is written as .xlsx. On success *path
// names the file; on failure nothing is left behind.
Status writeGridWorkbook(const GridTexts &grid, const QString &stem, const QString &extension, QString *path);

} // namespace tessarin
