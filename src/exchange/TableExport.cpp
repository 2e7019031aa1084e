/*
 * Turns database tables into the sheets of one workbook. The export procedures describe their
 * sheets as ExportSheet values; writeExportWorkbook() counts the rows, rewrites each sheet as an
 * SQL query and passes the list to writeQueryWorkbook(). There a single SheetFiller runs the
 * queries and carries the row count and the stop flag from sheet to sheet. The counting pass
 * serves two ends: it refuses missing data early and gives the total that progress is measured
 * against. save() is reached only when every sheet was filled without a failure or a stop.
 */
#include "exchange/TableExport.h"

#include "exchange/Workbook.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"

#include <QElapsedTimer>

namespace tessarin {

namespace {

constexpr qint64 kProgressEveryMs = 50;

// The table name is quoted into the text because SQL cannot bind an identifier; the subject stays
// a placeholder. `what` is inserted as it stands, so it must already be SQL, such as count(*) or
// *.
QString selectSql(const ExportSheet &sheet, const QString &what)
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(what, quoteIdentifier(sheet.table));
    if (!sheet.subject.isEmpty())
        sql += QStringLiteral(" WHERE 科目 = ?");
    return sql;
}

// Tests sheet.subject just as selectSql() does, so the number of values always matches the number
// of placeholders. Change the two together.
QVariantList selectParams(const ExportSheet &sheet)
{
    return sheet.subject.isEmpty() ? QVariantList{} : QVariantList{sheet.subject};
}

// The rows each sheet will get; 0 for a missing table.
Status countRows(Database &db, const ExportSheet &sheet, qint64 *rows)
{
    *rows = 0;
    // A missing table counts as 0 rows and not as an error, which lets the caller answer with its
    // no-data notice.
    if (!db.tableExists(sheet.table))
        return Status::success();
    Status status;
    Statement count = db.prepare(selectSql(sheet, QStringLiteral("count(*)")), &status);
    if (!status)
        return status;
    if (status = count.bind(selectParams(sheet)); !status)
        return status;
    // A bare count(*) yields exactly one row, so no row here means the statement failed, and its
    // status says why.
    if (!count.next())
        return count.status();
    *rows = count.value(0).toLongLong();
    return Status::success();
}

// Writes one value as the store holds it: numbers as numbers, texts as texts,
// nothing for a missing value.
Status writeValue(WorkbookWriter &writer, int row, int column, const QVariant &value)
{
    // The type of the stored value decides, not its look. Integers pass through double, which is
    // exact up to 2^53 (9007199254740992).
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return writer.writeNumber(row, column, double(value.toLongLong()));
    case QMetaType::Double:
        return writer.writeNumber(row, column, value.toDouble());
    case QMetaType::QString:
        return writer.writeText(row, column, value.toString());
    case QMetaType::QByteArray:
        return writer.writeText(row, column, QString::fromUtf8(value.toByteArray()));
    // NULL, like any type not listed, leaves the cell unwritten; that is a success, so the row
    // carries on.
    default:
        return Status::success();
    }
}

// Fills the sheets of one workbook, one fill() after another. m_done runs on across sheets: with
// sheets of 300 and 200 rows, the second starts at 300 of 500. The database, writer and progress
// callback are held by reference and must outlive the filler.
class SheetFiller
{
  public:
    SheetFiller(Database &db, WorkbookWriter &writer, const ExportProgressFn &progress, qint64 total)
        : m_db(db)
        , m_writer(writer)
        , m_progress(progress)
        , m_total(total)
    {
        m_sinceProgress.start();
    }

    bool stopped() const { return m_stopped; }

    // A stop also returns success, so the caller must ask stopped() after each call, before the
    // next sheet or save().
    Status fill(const QuerySheet &sheet)
    {
        if (Status s = m_writer.addSheet(sheet.name); !s)
            return s;
        // Reporting before the first row announces the new sheet's name even when it is short, and
        // lets the user stop between sheets.
        if (!report(sheet.name))
            return Status::success();
        Status status;
        Statement rows = m_db.prepare(sheet.sql, &status);
        if (!status)
            return status;
        if (status = rows.bind(sheet.params); !status)
            return status;
        // Query column c lands in sheet column c - first: with skipColumns 1, query column 1 goes
        // to sheet column 0. Headings and values use the same shift, which keeps them aligned.
        const int first = sheet.skipColumns;
        const int columns = rows.columnCount();
        // The headings come from the prepared statement before any row is fetched, so a query
        // without rows still gets them.
        for (int c = first; c < columns; ++c) {
            if (Status s = m_writer.writeText(0, c - first, rows.columnName(c)); !s)
                return s;
        }
        // Row 0 is taken by the headings; the increment comes before the writing, so the first
        // record goes to row 1.
        int row = 0;
        while (rows.next()) {
            ++row;
            for (int c = first; c < columns; ++c) {
                if (Status s = writeValue(m_writer, row, c - first, rows.value(c)); !s)
                    return s;
            }
            ++m_done;
            // The cheap test comes first: the clock is read only at rows 1024, 2048 and so on, and
            // the callback runs only if 50 ms have passed as well. The row number restarts with
            // each sheet, so a sheet under 1024 rows reports only at its start.
            if ((row & 1023) == 0 && m_sinceProgress.elapsed() >= kProgressEveryMs && !report(sheet.name))
                return Status::success();
        }
        // next() gives false at the end of the rows and on an error alike; the status tells the
        // two apart.
        return rows.status();
    }

  private:
    // Returns false once the callback has asked to stop. m_stopped is never cleared, and without a
    // callback it is never set.
    bool report(const QString &sheet)
    {
        m_sinceProgress.restart();
        if (m_progress && !m_progress({sheet, m_done, m_total}))
            m_stopped = true;
        return !m_stopped;
    }

    Database &m_db;
    WorkbookWriter &m_writer;
    const ExportProgressFn &m_progress;
    qint64 m_total = 0;
    qint64 m_done = 0;
    bool m_stopped = false;
    QElapsedTimer m_sinceProgress;
};

ExportResult fromStatus(const Status &status)
{
    return status ? ExportResult::written() : ExportResult::failed(status.message());
}

} // namespace

Status ExportResult::status() const
{
    // Stopped gets its text here because its result carries an empty message; NoData and Failed
    // bring their own.
    switch (outcome) {
    case Outcome::Written:
        return Status::success();
    case Outcome::Stopped:
        return Status::failure(QStringLiteral("导出已停止，没有写入文件。"));
    case Outcome::NoData:
    case Outcome::Failed:
        break;
    }
    return Status::failure(message);
}

QString noExportDataMessage()
{
    return QStringLiteral("没有可导出的数据！");
}

ExportResult writeExportWorkbook(Database &db, const QList<ExportSheet> &sheets, const QString &path,
                                 const QString &noDataMessage, const ExportProgressFn &progress)
{
    // Every sheet is known to have rows before the first one is written, so a
    // refusal costs nothing and touches nothing.
    qint64 total = 0;
    for (const ExportSheet &sheet : sheets) {
        qint64 rows = 0;
        if (Status s = countRows(db, sheet, &rows); !s)
            return ExportResult::failed(s.message());
        // A count of 0 covers a missing table, an empty one and a subject without rows. mayBeEmpty
        // excuses only the last two, hence the second look at tableExists(): the SELECT built
        // below needs a real table.
        if (rows == 0 && !(sheet.mayBeEmpty && db.tableExists(sheet.table)))
            return ExportResult::noData(noDataMessage);
        total += rows;
    }
    // An empty list passes through the loop unrefused, so it needs its own check to keep a
    // workbook without sheets from being written.
    if (sheets.isEmpty())
        return ExportResult::noData(noDataMessage);

    // Stored order: the order in which the tables were filled.
    QList<QuerySheet> queries;
    // The query still selects every column; dropFirstColumn only becomes skipColumns 1, which the
    // filler applies.
    for (const ExportSheet &sheet : sheets)
        queries.append({sheet.name, selectSql(sheet, QStringLiteral("*")) + QStringLiteral(" ORDER BY rowid"),
                        selectParams(sheet), sheet.dropFirstColumn ? 1 : 0});
    return writeQueryWorkbook(db, queries, path, total, progress);
}

ExportResult writeQueryWorkbook(Database &db, const QList<QuerySheet> &sheets, const QString &path, qint64 totalRows,
                                const ExportProgressFn &progress)
{
    // The writer works beside the target and replaces it only in save().
    std::unique_ptr<WorkbookWriter> writer = createWorkbookWriter(path, formatForPath(path));
    SheetFiller filler(db, *writer, progress, totalRows);
    for (const QuerySheet &sheet : sheets) {
        if (Status s = filler.fill(sheet); !s)
            return ExportResult::failed(s.message());
        // Leaving here destroys the writer without save(), so the target keeps its old content.
        if (filler.stopped())
            return {ExportResult::Outcome::Stopped, {}};
    }
    return fromStatus(writer->save());
}

bool tableHasRows(Database &db, const QString &table)
{
    qint64 rows = 0;
    // The count must succeed before `rows` is looked at. A failed count gives false, just like a
    // missing or empty table.
    return countRows(db, {table, {}, {}, false}, &rows) && rows > 0;
}

// Subject filters are ignored and each table is counted once, because the sheets of a per-subject
// export may share one table.
qint64 estimatedRows(Database &db, const QList<ExportSheet> &sheets)
{
    QStringList tables;
    for (const ExportSheet &sheet : sheets) {
        if (!tables.contains(sheet.table) && db.tableExists(sheet.table))
            tables << sheet.table;
    }
    qint64 rows = 0;
    for (const QString &table : std::as_const(tables)) {
        RecordSet last;
        // The largest rowid matches the row count only when the ids run from 1 without gaps: rows
        // 1, 2 and 5 count as 5. An empty table yields NULL, which adds 0, and a failed query adds
        // nothing.
        if (db.query(QStringLiteral("SELECT max(rowid) FROM %1").arg(quoteIdentifier(table)), {}, &last) &&
            !last.isEmpty())
            rows += last.value(0, 0).toLongLong();
    }
    return rows;
}

// Each subject has its own table, so no filter is set: subject 语文 with suffix 单科排名表 reads table
// 语文单科排名表 into sheet 语文.
QList<ExportSheet> subjectTableSheets(const SubjectList &subjects, const QString &suffix)
{
    QList<ExportSheet> sheets;
    for (const Subject &s : subjects)
        sheets.append({s.name + suffix, s.name, {}, false});
    return sheets;
}

// Here the sheets read the same table; the subject's name serves both as the sheet name and as the
// 科目 filter.
QList<ExportSheet> tableBySubjectSheets(const SubjectList &subjects, const QString &table)
{
    QList<ExportSheet> sheets;
    for (const Subject &s : subjects)
        sheets.append({table, s.name, s.name, true});
    return sheets;
}

ExportResult ExportTable(Database &db, const QString &table, const QString &sheetName, const QString &path,
                         const ExportProgressFn &progress)
{
    return writeExportWorkbook(db, {{table, sheetName, {}, false}}, path, noExportDataMessage(), progress);
}

ExportResult ExportSubjectTables(Database &db, const SubjectList &subjects, const QString &suffix, const QString &path,
                                 const ExportProgressFn &progress)
{
    return writeExportWorkbook(db, subjectTableSheets(subjects, suffix), path, noExportDataMessage(), progress);
}

ExportResult ExportTableBySubject(Database &db, const SubjectList &subjects, const QString &table, const QString &path,
                                  const ExportProgressFn &progress)
{
    return writeExportWorkbook(db, tableBySubjectSheets(subjects, table), path, noExportDataMessage(), progress);
}

const QList<TableExportItem> &tableExportItems()
{
    using P = TableExportItem::Procedure;
    // Built once and kept until the program ends, so the pointers findTableExportItem() gives out
    // stay valid and are not the caller's to delete.
    static const QList<TableExportItem> items = {
        {QStringLiteral("Kmsetuptoexcel"), P::Table, QStringLiteral("Kmszb"), QStringLiteral("科目设置表")},
        {QStringLiteral("Bjxxbtoexcel"), P::Table, QStringLiteral("Bjxxb"), QStringLiteral("班级信息表")},
        {QStringLiteral("Fszbtoexcel"), P::Table, QStringLiteral("Fszb"), QStringLiteral("分数总表")},
        {QStringLiteral("Pllyftoexcel"), P::Table, QStringLiteral("Pllyfb"), QStringLiteral("片两率一分表")},
        {QStringLiteral("Xllyftoexcel"), P::TableBySubject, QStringLiteral("Xllyfb"), QStringLiteral("校两率一分")},
        {QStringLiteral("Bllyftoexcel"), P::TableBySubject, QStringLiteral("Bllyfb"), QStringLiteral("班两率一分")},
        {QStringLiteral("Jllyftoexcel"), P::TableBySubject, QStringLiteral("Jllyfb"), QStringLiteral("教师两率一分")},
        {QStringLiteral("Xzfsjfbtoexcel"), P::Table, QStringLiteral("Xzfsjfb"), QStringLiteral("校总分生均分")},
        {QStringLiteral("Bzfsjfbtoexcel"), P::Table, QStringLiteral("Bzfsjfb"), QStringLiteral("班总分生均分")},
        {QStringLiteral("Zfmcbtoexcel"), P::Table, QStringLiteral("Zfmcb"), QStringLiteral("总分排名")},
        {QStringLiteral("Fdrsbtoexcel"), P::SubjectTables, QStringLiteral("单科分段人数表"),
         QStringLiteral("单科分段人数表")},
        {QStringLiteral("Dkpmtoexcel"), P::SubjectTables, QStringLiteral("单科排名表"), QStringLiteral("单科排名表")},
        {QStringLiteral("Bfdrsbtoexcel"), P::Table, QStringLiteral("Zffdfstjb"), QStringLiteral("班总分分段人数统表")},
        {QStringLiteral("Xzffdrstoexcel"), P::Table, QStringLiteral("XZffdfstjb"), QStringLiteral("校总分分段人数表")},
    };
    return items;
}

const TableExportItem *findTableExportItem(const QString &menuItem)
{
    for (const TableExportItem &item : tableExportItems()) {
        if (item.menuItem == menuItem)
            return &item;
    }
    return nullptr;
}

ExportResult exportTableItem(Database &db, const SubjectList &subjects, const TableExportItem &item,
                             const QString &path, const ExportProgressFn &progress)
{
    // This applies to single-table items too, although ExportTable() itself takes no subjects.
    if (subjects.isEmpty())
        return ExportResult::noData(noExportDataMessage());
    switch (item.procedure) {
    case TableExportItem::Procedure::Table:
        return ExportTable(db, item.table, item.title, path, progress);
    case TableExportItem::Procedure::SubjectTables:
        // The title is not passed on here, since the sheets are named after the subjects.
        return ExportSubjectTables(db, subjects, item.table, path, progress);
    case TableExportItem::Procedure::TableBySubject:
        return ExportTableBySubject(db, subjects, item.table, path, progress);
    }
    return ExportResult::noData(noExportDataMessage());
}

} // namespace tessarin
