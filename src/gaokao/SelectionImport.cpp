// The 选科 sheet's side of the import: the workbook's Cell and the row
// stream's Cell share a name, so reading sheets lives apart from the store.
#include "exchange/Workbook.h"
#include "gaokao/Selections.h"
#include "store/Database.h"

namespace tessarin {

// Reads the rows completely before the transaction opens, so a sheet with unusable headers is
// refused before anything is written.
Status importSelectionSheet(Database &db, const SheetData &sheet, int *written)
{
    *written = 0;
    GaokaoSettings settings;
    if (Status s = loadGaokaoSettings(db, &settings); !s)
        return s;
    // The settings must be those of a 新高考 exam, since the choices are read against them.
    if (Status s = requireGaokaoExam(settings); !s)
        return s;
    int numberColumn = -1, selectionColumn = -1;
    const std::vector<Cell> header = sheet.header();
    for (size_t c = 0; c < header.size(); ++c) {
        const QString name = header[c].toText().trimmed();
        // When a heading occurs twice, the leftmost column is used.
        if (name == QStringLiteral("考号") && numberColumn < 0)
            numberColumn = int(c);
        else if (selectionColumnNames().contains(name) && selectionColumn < 0)
            selectionColumn = int(c);
    }
    if (numberColumn < 0)
        return Status::failure(QStringLiteral("工作表的第一行中没有“考号”列！"));
    if (selectionColumn < 0)
        return Status::failure(QStringLiteral("工作表的第一行中没有选科列（选科、选科组合、组合或选考科目）！"));
    std::vector<SelectionRow> rows;
    rows.reserve(size_t(sheet.dataRowCount()));
    // Row 0 is the header.
    for (int r = 1; r < sheet.usedRows; ++r) {
        const QString number = sheet.cell(r, numberColumn).toText().trimmed();
        const QString text = sheet.cell(r, selectionColumn).toText().trimmed();
        // Only a row blank in both columns is skipped; one with a single value filled is passed on
        // to writeSelections.
        if (number.isEmpty() && text.isEmpty())
            continue;
        // r counts from 0, so r + 1 is the row number a user sees in the sheet.
        rows.push_back({r + 1, number, text});
    }
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    // The heading goes along with the rows. A failure returns before the commit.
    if (Status s = writeSelections(db, settings, rows, header[size_t(selectionColumn)].toText().trimmed(), written); !s)
        return s;
    return tx.commit();
}

// An empty sheet name selects the first sheet of the workbook.
Status importSelections(Database &db, const QString &path, const QString &sheetName, int *written)
{
    *written = 0;
    std::unique_ptr<WorkbookReader> reader;
    if (Status s = openWorkbook(path, &reader); !s)
        return s;
    SheetData sheet;
    if (sheetName.isEmpty()) {
        // Checked first because index 0 needs at least one sheet.
        if (reader->sheetNames().isEmpty())
            return Status::failure(QStringLiteral("工作簿中没有工作表！"));
        if (Status s = reader->readSheet(0, &sheet); !s)
            return s;
    } else if (Status s = readSheetByName(*reader, sheetName, &sheet); !s) {
        return s;
    }
    return importSelectionSheet(db, sheet, written);
}

} // namespace tessarin
