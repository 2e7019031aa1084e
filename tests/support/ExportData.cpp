/*
 * Prepares a region to export and checks written workbooks against the database they came from.
 * fillExportRegion() puts awkward values into the first score row; after an export,
 * expectWorkbookHolds() reads the file back and compares it with the tables cell by cell. The
 * small helpers at the end give names and bytes for tests that look at files from outside.
 */
#include "ExportData.h"

#include "exchange/Workbook.h"
#include "stats/AnalysisRun.h"
#include "stats/DemoRegion.h"
#include "stats/HeadCounts.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tessarin::test {

void fillExportRegion(Database &db, bool analyse)
{
    ASSERT_TRUE(fillDemoRegion(db, {2, 2, 80, 11}).ok());
    // Leading zeros are lost if the number is written as a number, and the missing score must come
    // out as an empty cell. Changed before the analysis, so the results take it into account.
    ASSERT_TRUE(db.exec(QStringLiteral("UPDATE Fszb SET 考号 = '0012', 数学 = NULL WHERE rowid = "
                                       "(SELECT min(rowid) FROM Fszb)"))
                    .ok());
    if (!analyse)
        return;
    ASSERT_TRUE(recountActualCounts(db).ok());
    SubjectList subjects;
    ASSERT_TRUE(loadSubjects(db, &subjects).ok());
    RunOptions run;
    // Selects each item of the run order.
    for (RunItem item : runOrder())
        run.items.insert(item);
    const Status s = runAnalysis(db, subjects, run, {});
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
}

namespace {

// What the cell of a stored value must be.
void expectCell(const QVariant &value, const Cell &cell, int row, int column)
{
    // Counts from 1 as a spreadsheet does. The caller passes r + 1 to skip the header, so the
    // first data row is reported as row 2.
    SCOPED_TRACE(QStringLiteral("row %1, column %2").arg(row + 1).arg(column + 1).toStdString());
    // The stored type decides: "0012" needs a text cell with just that text, and a number cell
    // holding 12 fails on its kind. NULL falls to the default branch. An empty text is expected as
    // an empty cell too, so the sheet does not tell the two apart.
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double:
        ASSERT_EQ(cell.kind, Cell::Kind::Number);
        EXPECT_DOUBLE_EQ(cell.number, value.toDouble());
        break;
    case QMetaType::QString:
        if (value.toString().isEmpty()) {
            EXPECT_TRUE(cell.isEmpty());
        } else {
            ASSERT_EQ(cell.kind, Cell::Kind::Text);
            EXPECT_EQ(cell.text, value.toString());
        }
        break;
    default:
        EXPECT_TRUE(cell.isEmpty()) << cell.toText().toStdString();
    }
}

} // namespace

void expectWorkbookHolds(Database &db, const QString &path, const QList<ExportSheet> &sheets)
{
    std::unique_ptr<WorkbookReader> reader;
    const Status opened = openWorkbook(path, &reader);
    ASSERT_TRUE(opened.ok()) << opened.message().toStdString();
    QStringList names;
    for (const ExportSheet &s : sheets)
        names << s.name;
    // Names and order must match exactly, which lets index i stand for the same sheet in the list
    // and in the workbook below.
    ASSERT_EQ(reader->sheetNames(), names);
    for (int i = 0; i < sheets.size(); ++i) {
        const ExportSheet &sheet = sheets.at(i);
        SCOPED_TRACE(sheet.name.toStdString());
        SheetData data;
        ASSERT_TRUE(reader->readSheet(i, &data).ok());
        RecordSet rows;
        QString sql = QStringLiteral("SELECT * FROM %1").arg(quoteIdentifier(sheet.table));
        QVariantList params;
        // A sheet for one subject holds only that subject's rows of the table.
        if (!sheet.subject.isEmpty()) {
            sql += QStringLiteral(" WHERE 科目 = ?");
            params << sheet.subject;
        }
        // Rows are compared by position, so the query needs a fixed order.
        ASSERT_TRUE(db.query(sql + QStringLiteral(" ORDER BY rowid"), params, &rows).ok());
        // Without rows the comparison would pass without checking a single cell, so an empty table
        // has to be allowed explicitly.
        if (!sheet.mayBeEmpty) {
            ASSERT_GT(rows.rowCount(), 0);
        }
        // If the first table column is not exported, table column 1 is compared with sheet column
        // 0.
        const int first = sheet.dropFirstColumn ? 1 : 0;
        QStringList header;
        for (const Cell &c : data.header())
            header << c.text;
        EXPECT_EQ(header, rows.columns().mid(first));
        // Fatal, since the loop below reads as many sheet rows as the table has.
        ASSERT_EQ(data.dataRowCount(), rows.rowCount());
        for (int r = 0; r < rows.rowCount(); ++r) {
            for (int c = first; c < rows.columnCount(); ++c)
                expectCell(rows.value(r, c), data.cell(r + 1, c - first), r + 1, c - first);
        }
    }
}

// Gives an empty list when the workbook cannot be opened.
QStringList sheetNamesOf(const QString &path)
{
    std::unique_ptr<WorkbookReader> reader;
    if (!openWorkbook(path, &reader))
        return {};
    return reader->sheetNames();
}

// A file that cannot be read gives the same empty result as a file without content.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Includes hidden files, so a leftover with a leading dot shows up; subfolders are not listed.
// Sorted by name, so it can be compared with a fixed list.
QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace tessarin::test
