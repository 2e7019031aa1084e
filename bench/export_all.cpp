// Times the export of all tables (the seven workbooks) of a large region and
// compares it with the floor: the same cells written by libxlsxwriter in
// constant-memory mode in one loop, from memory, without the database and
// without any check.
//
//   bench_export_all [DATA_DIR]
//
// DATA_DIR holds a data.dat with an analysed region (for example made by
// `tessarin-cli --data-dir DIR demo --schools 24 --classes 40 --students 120000`);
// without it that region is generated and analysed in a temporary folder first.
#include "app/Startup.h"
#include "editing/HeadCounts.h"
#include "exchange/GroupExport.h"
#include "stats/AnalysisRun.h"
#include "stats/DemoRegion.h"
#include "store/Database.h"
#include "store/Session.h"
#include "store/SqlIdentifier.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace tessarin;

namespace {

// Wall-clock and CPU seconds of the process (the CPU time hardly moves with
// the load of other programs on a shared machine).
struct Seconds
{
    double wall = 0;
    double cpu = 0;
};

double cpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

class Stopwatch
{
  public:
    Stopwatch()
        : m_cpu(cpuNow())
    {
        m_wall.start();
    }
    Seconds elapsed() const { return {double(m_wall.nsecsElapsed()) / 1e9, cpuNow() - m_cpu}; }

  private:
    QElapsedTimer m_wall;
    double m_cpu;
};

void check(const Status &s, const char *what)
{
    if (!s) {
        std::fprintf(stderr, "%s: %s\n", what, qPrintable(s.message()));
        std::exit(1);
    }
}

// A cell held in memory, ready for the library: a number or UTF-8 text.
struct RawCell
{
    bool number = false;
    double value = 0;
    std::string text; // empty and not a number: an empty cell
};

struct RawSheet
{
    std::string name;
    std::vector<std::vector<RawCell>> rows; // row 0: the column names
};

struct RawWorkbook
{
    std::string path;
    std::vector<RawSheet> sheets;
};

// Every cell of the seven workbooks, read from the store beforehand.
std::vector<RawWorkbook> loadCells(Database &db, const SubjectList &subjects, const QString &folder)
{
    std::vector<RawWorkbook> books;
    for (int kind = 1; kind <= kGroupWorkbookCount; ++kind) {
        RawWorkbook book;
        book.path = QFile::encodeName(groupWorkbookPath(folder, kind, QStringLiteral(".xlsx"))).toStdString();
        for (const ExportSheet &sheet : groupWorkbookSheets(kind, subjects)) {
            RawSheet raw;
            raw.name = sheet.name.toStdString();
            RecordSet rows;
            QString sql = QStringLiteral("SELECT * FROM %1").arg(quoteIdentifier(sheet.table));
            QVariantList params;
            if (!sheet.subject.isEmpty()) {
                sql += QStringLiteral(" WHERE 科目 = ?");
                params << sheet.subject;
            }
            check(db.query(sql + QStringLiteral(" ORDER BY rowid"), params, &rows), "read");
            const int first = sheet.dropFirstColumn ? 1 : 0;
            std::vector<RawCell> header;
            for (int c = first; c < rows.columnCount(); ++c)
                header.push_back({false, 0, rows.columns().at(c).toStdString()});
            raw.rows.push_back(std::move(header));
            for (int r = 0; r < rows.rowCount(); ++r) {
                std::vector<RawCell> cells;
                for (int c = first; c < rows.columnCount(); ++c) {
                    const QVariant &v = rows.value(r, c);
                    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double)
                        cells.push_back({true, v.toDouble(), {}});
                    else
                        cells.push_back({false, 0, v.toString().toStdString()});
                }
                raw.rows.push_back(std::move(cells));
            }
            book.sheets.push_back(std::move(raw));
        }
        books.push_back(std::move(book));
    }
    return books;
}

qint64 cellCount(const std::vector<RawWorkbook> &books)
{
    qint64 cells = 0;
    for (const RawWorkbook &b : books) {
        for (const RawSheet &s : b.sheets) {
            for (const auto &row : s.rows)
                cells += qint64(row.size());
        }
    }
    return cells;
}

Seconds rawWrite(const std::vector<RawWorkbook> &books)
{
    const Stopwatch watch;
    for (const RawWorkbook &book : books) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook *workbook = workbook_new_opt(book.path.c_str(), &options);
        for (const RawSheet &sheet : book.sheets) {
            lxw_worksheet *ws = workbook_add_worksheet(workbook, sheet.name.c_str());
            for (size_t r = 0; r < sheet.rows.size(); ++r) {
                const std::vector<RawCell> &row = sheet.rows[r];
                for (size_t c = 0; c < row.size(); ++c) {
                    if (row[c].number)
                        worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), row[c].value, nullptr);
                    else if (!row[c].text.empty())
                        worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), row[c].text.c_str(), nullptr);
                }
            }
        }
        if (workbook_close(workbook) != LXW_NO_ERROR) {
            std::fprintf(stderr, "raw write of %s failed\n", book.path.c_str());
            std::exit(1);
        }
    }
    return watch.elapsed();
}

Seconds exportAll(Database &db, const SubjectList &subjects, const QString &folder)
{
    const Stopwatch watch;
    for (int kind = 1; kind <= kGroupWorkbookCount; ++kind) {
        const ExportResult result = ExportGroupWorkbook(db, subjects, kind, folder, QStringLiteral(".xlsx"));
        if (!result.ok()) {
            std::fprintf(stderr, "export of %s: %s\n", qPrintable(groupWorkbookName(kind)), qPrintable(result.message));
            std::exit(1);
        }
    }
    return watch.elapsed();
}

qint64 folderBytes(const QString &folder)
{
    qint64 bytes = 0;
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files))
        bytes += f.size();
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    QString dataDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : work.filePath(QStringLiteral("data"));
    Session session(dataDir);
    if (argc <= 1) {
        QDir().mkpath(dataDir);
        check(createDataFile(session), "create");
        check(session.openConnection(), "open");
        std::printf("generating and analysing 24 schools x 40 classes, 120000 students...\n");
        std::fflush(stdout);
        check(fillDemoRegion(session.db(), {24, 40, 120000, 20240601}), "demo region");
        check(recountActualCounts(session.db()), "recount");
        SubjectList subjects;
        check(loadSubjects(session.db(), &subjects), "subjects");
        RunOptions run;
        for (RunItem item : runOrder())
            run.items.insert(item);
        check(runAnalysis(session.db(), subjects, run, {}), "analysis");
    }
    check(session.openConnection(), "open");
    SubjectList subjects;
    check(loadSubjects(session.db(), &subjects), "subjects");

    const QString rawFolder = work.filePath(QStringLiteral("raw"));
    const QString exportFolder = work.filePath(QStringLiteral("export"));
    QDir().mkpath(rawFolder);
    QDir().mkpath(exportFolder);
    const std::vector<RawWorkbook> books = loadCells(session.db(), subjects, rawFolder);
    std::printf("cells in the seven workbooks: %lld\n", cellCount(books));
    std::fflush(stdout);

    // Alternating rounds, so that both sides see the same load; the ratio of
    // each round and the summed CPU times are what compare.
    std::vector<double> wallRatios;
    Seconds rawTotal;
    Seconds exportTotal;
    for (int round = 1; round <= 3; ++round) {
        const Seconds raw = rawWrite(books);
        const Seconds exported = exportAll(session.db(), subjects, exportFolder);
        std::printf("round %d: raw libxlsxwriter %.2f s (cpu %.2f s), export-all %.2f s (cpu %.2f s): "
                    "wall %.2fx, cpu %.2fx\n",
                    round, raw.wall, raw.cpu, exported.wall, exported.cpu, exported.wall / raw.wall,
                    exported.cpu / raw.cpu);
        std::fflush(stdout);
        wallRatios.push_back(exported.wall / raw.wall);
        rawTotal.wall += raw.wall;
        rawTotal.cpu += raw.cpu;
        exportTotal.wall += exported.wall;
        exportTotal.cpu += exported.cpu;
    }
    std::sort(wallRatios.begin(), wallRatios.end());
    std::printf("median wall ratio %.2f; cpu: raw %.2f s, export-all %.2f s, ratio %.2f\n",
                wallRatios[wallRatios.size() / 2], rawTotal.cpu / 3, exportTotal.cpu / 3,
                exportTotal.cpu / rawTotal.cpu);
    std::printf("bytes written: raw %lld, export %lld\n", folderBytes(rawFolder), folderBytes(exportFolder));
    return 0;
}
