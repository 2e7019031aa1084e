#pragma once

#include "store/Status.h"
#include "store/Subjects.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

namespace tessarin {

class Database;

// Result tables into workbooks: each sheet holds a table's column names in
// row 1 and its rows from row 2, in stored order. Numbers stay numbers, texts
// stay texts (an exam number "0012" keeps its zeros) and a missing value is
// an empty cell.

// One sheet of an exported workbook.
struct ExportSheet
{
    QString table;
    QString name;                 // the sheet's name
    QString subject;              // when set, only the rows whose 科目 is this subject
    bool dropFirstColumn = false; // the rate tables' 序号, which means nothing outside the table
    // An existing table without rows still gets its sheet (the column names
    // alone) instead of refusing the workbook: a list that may rightly be
    // empty, such as the students near an admission line.
    bool mayBeEmpty = false;
};

// How far an export has come, for a progress bar.
struct ExportProgress
{
    QString sheet;   // the sheet being written
    qint64 done = 0; // rows written in this workbook so far
    qint64 total = 0;
};
// Called now and then while rows are written; returning false stops the
// export, and nothing is written.
using ExportProgressFn = std::function<bool(const ExportProgress &)>;

// What an export did. A workbook without data is a notice for the user, not
// an error, so it is told apart from a failure.
struct ExportResult
{
    enum class Outcome { Written, NoData, Stopped, Failed };
    Outcome outcome = Outcome::Written;
    QString message; // NoData and Failed: the text to show

    static ExportResult written() { return {}; }
    static ExportResult noData(QString message) { return {Outcome::NoData, std::move(message)}; }
    static ExportResult failed(QString message) { return {Outcome::Failed, std::move(message)}; }
    bool ok() const { return outcome == Outcome::Written; }
    Status status() const;
};

// "没有可导出的数据！"
QString noExportDataMessage();

// Writes the sheets in order into a new workbook at `path` (.xls when the
// extension says so, else .xlsx). Every sheet must have rows: a missing table,
// or one without rows (for its subject), refuses the whole workbook with
// `noDataMessage` before anything is written. The file at `path`, if any, is
// replaced only by a complete workbook; a refusal, a failure or a stop leaves
// it exactly as it was.
ExportResult writeExportWorkbook(Database &db, const QList<ExportSheet> &sheets, const QString &path,
                                 const QString &noDataMessage, const ExportProgressFn &progress = {});

// One sheet from a query: its column names in row 1 and its rows, in the
// query's order, from row 2; the first `skipColumns` columns are left out.
struct QuerySheet
{
    QString name;
    QString sql;
    QVariantList params;
    int skipColumns = 0;
};

// Writes the sheets as they are, one with only its header when its query has
// no rows, into a new workbook at `path` (replaced only by a complete one).
// `totalRows` is what the progress counts towards.
ExportResult writeQueryWorkbook(Database &db, const QList<QuerySheet> &sheets, const QString &path, qint64 totalRows,
                                const ExportProgressFn &progress = {});

// True when the table exists (exact name) and holds at least one row.
bool tableHasRows(Database &db, const QString &table);

// About how many rows the sheets hold, read from the tables' largest rowid
// (no table scan): what a run over several workbooks weighs them by.
qint64 estimatedRows(Database &db, const QList<ExportSheet> &sheets);

// The sheets of the per-subject exports, in subject order, named after the
// subjects: the tables <subject><suffix>, or the rows of each subject of one
// rate table without its 序号.
QList<ExportSheet> subjectTableSheets(const SubjectList &subjects, const QString &suffix);
QList<ExportSheet> tableBySubjectSheets(const SubjectList &subjects, const QString &table);

// The three procedures of the manual table export. Each refuses with
// noExportDataMessage() when there is nothing to export: no subjects (the
// per-subject ones), a missing or empty table, a subject without rows.
ExportResult ExportTable(Database &db, const QString &table, const QString &sheetName, const QString &path,
                         const ExportProgressFn &progress = {});
ExportResult ExportSubjectTables(Database &db, const SubjectList &subjects, const QString &suffix, const QString &path,
                                 const ExportProgressFn &progress = {});
ExportResult ExportTableBySubject(Database &db, const SubjectList &subjects, const QString &table, const QString &path,
                                  const ExportProgressFn &progress = {});

// The items of "手动导出统计结果到Excel": which procedure each menu item runs
// with which table (or table-name suffix) and title. The title names the
// sheet of a single-table export and the default file of every export.
struct TableExportItem
{
    enum class Procedure { Table, SubjectTables, TableBySubject };
    QString menuItem; // the menu item's objectName
    Procedure procedure = Procedure::Table;
    QString table; // table name, or the suffix for SubjectTables
    QString title;
};

// The fourteen items in menu order.
const QList<TableExportItem> &tableExportItems();
// The item of that menu name, or null.
const TableExportItem *findTableExportItem(const QString &menuItem);

// Runs an item's procedure. Without subjects nothing is exported.
ExportResult exportTableItem(Database &db, const SubjectList &subjects, const TableExportItem &item,
                             const QString &path, const ExportProgressFn &progress = {});

} // namespace tessarin
