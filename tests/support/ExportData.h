#pragma once

#include "exchange/TableExport.h"

#include <QStringList>

namespace tessarin {
class Database;
}

namespace tessarin::test {

// A small demo region (nine subjects, two schools of two classes) whose first
// score row has the exam number "0012" and no 数学 score. With `analyse` the
// whole analysis has filled every result table.
void fillExportRegion(Database &db, bool analyse);

// Reads the workbook at `path` back and checks it against the store, sheet
// for sheet: the names in order, row 1 the column names, then every row of
// the table (numbers as numbers, texts as texts, missing values as empty
// cells) and nothing more.
void expectWorkbookHolds(Database &db, const QString &path, const QList<ExportSheet> &sheets);

// The sheet names of a workbook, in tab order.
QStringList sheetNamesOf(const QString &path);

// The file's bytes, and the names in its folder (for "nothing else was left").
QByteArray fileBytes(const QString &path);
QStringList folderEntries(const QString &folder);

} // namespace tessarin::test
