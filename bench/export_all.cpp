// Times the export of all tables (the eight workbooks, written side by side on
// the machine's cores as `export-all` writes them) of a region and compares it
// with two others writing the same cells into the same workbooks:
// - pandas + xlsxwriter (bench/export_all_pandas.py, each sheet a DataFrame
//   already in memory, written with DataFrame.to_excel), when python3 has
//   pandas and xlsxwriter;
// - the floor: libxlsxwriter in constant-memory mode in one loop from memory,
//   on one thread, without the database and without any check.
//
//   bench_export_all [STUDENTS | DATA_DIR] [THREADS]
//
// STUDENTS (default 30000): a region of 24 schools x 40 classes with that many
// students is generated and analysed in a temporary folder first. DATA_DIR
// holds a data.dat with an analysed region instead (for example made by
// `tessarin-cli --data-dir DIR demo --schools 24 --classes 40 --students 120000`).
// THREADS (default: one per core) sets the threads export-all writes on; 1
// times it as it was written before, one workbook after another.
#include "app/Startup.h"
#include "compare/ComparisonExport.h"
#include "compare/ExamComparison.h"
#include "exchange/ExportAllCatalogue.h"
#include "exchange/GroupExport.h"
#include "programs/Subsystems.h"
#include "stats/AnalysisRun.h"
#include "stats/DemoRegion.h"
#include "stats/HeadCounts.h"
#include "store/Database.h"
#include "store/Session.h"
#include "store/SqlIdentifier.h"
#include "support/BenchBasics.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using namespace tessarin;
using namespace tessarin::bench;

namespace {

// Wall-clock and CPU seconds of the process (the CPU time hardly moves with
// the load of other programs on a shared machine).
struct Seconds
{
    double wall = 0;
    double cpu = 0;
};

class Stopwatch
{
  public:
    Stopwatch()
        : m_cpu(cpuSeconds())
    {
        m_wall.start();
    }
    Seconds elapsed() const { return {double(m_wall.nsecsElapsed()) / 1e9, cpuSeconds() - m_cpu}; }

  private:
    QElapsedTimer m_wall;
    double m_cpu;
};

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

// Every cell of the workbooks, read from the store beforehand.
std::vector<RawWorkbook> loadCells(Database &db, const SubjectList &subjects, const QString &folder)
{
    std::vector<RawWorkbook> books;
    for (int kind = 1; kind <= groupWorkbookCount(); ++kind) {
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

Seconds exportAll(Session &session, const QString &folder, int threads)
{
    const Stopwatch watch;
    const QList<WorkbookJob> jobs = exportAllJobs(session.db(), session.subjects(), folder, QStringLiteral(".xlsx"));
    const QList<ExportResult> results = writeWorkbooksInParallel(
        jobs, readOnlyConnections(session.databasePath(), session.settings().databaseKey), threads);
    for (qsizetype i = 0; i < results.size(); ++i) {
        if (!results[i].ok()) {
            std::fprintf(stderr, "export of %s: %s\n", qPrintable(jobs[i].name), qPrintable(results[i].message));
            std::exit(1);
        }
    }
    return watch.elapsed();
}

// The cells as JSON for the pandas side: per workbook its path and sheets,
// per sheet its name, column names and rows (numbers, texts, null).
QByteArray cellsAsJson(const std::vector<RawWorkbook> &books)
{
    QJsonArray workbooks;
    for (const RawWorkbook &book : books) {
        QJsonArray sheets;
        for (const RawSheet &sheet : book.sheets) {
            QJsonArray columns;
            for (const RawCell &c : sheet.rows.front())
                columns.append(QString::fromStdString(c.text));
            QJsonArray rows;
            for (size_t r = 1; r < sheet.rows.size(); ++r) {
                QJsonArray row;
                for (const RawCell &c : sheet.rows[r]) {
                    if (c.number)
                        row.append(c.value);
                    else if (c.text.empty())
                        row.append(QJsonValue::Null);
                    else
                        row.append(QString::fromStdString(c.text));
                }
                rows.append(row);
            }
            sheets.append(
                QJsonObject{{"name", QString::fromStdString(sheet.name)}, {"columns", columns}, {"rows", rows}});
        }
        workbooks.append(QJsonObject{{"path", QString::fromStdString(book.path)}, {"sheets", sheets}});
    }
    return QJsonDocument(workbooks).toJson(QJsonDocument::Compact);
}

// pandas + xlsxwriter writing the same workbooks; false when python3 lacks them.
bool pandasWrite(const QString &cellsFile, Seconds *took)
{
    QProcess python;
    // Debian's own python3, which the packages of scripts/setup.sh extend.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(TESSARIN_BENCH_DIR "/export_all_pandas.py"), cellsFile});
    if (!python.waitForFinished(-1) || python.exitCode() != 0) {
        std::printf("pandas + xlsxwriter: not run (%s)\n",
                    qPrintable(QString::fromUtf8(python.readAllStandardError()).trimmed().section('\n', -1)));
        return false;
    }
    const QStringList figures = QString::fromUtf8(python.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    if (figures.size() != 2)
        return false;
    took->wall = figures[0].toDouble();
    took->cpu = figures[1].toDouble();
    return true;
}

qint64 folderBytes(const QString &folder)
{
    qint64 bytes = 0;
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files))
        bytes += f.size();
    return bytes;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    tessarin::registerSubsystemCores();
    QTemporaryDir work;
    const QString argument = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    bool isCount = false;
    const int students = argument.isEmpty() ? 30000 : argument.toInt(&isCount);
    const bool generate = argument.isEmpty() || isCount;
    const QString dataDir = generate ? work.filePath(QStringLiteral("data")) : argument;
    const int threads = argc > 2 ? std::max(1, std::atoi(argv[2])) : exportThreadCount();
    Session session(dataDir);
    if (generate) {
        QDir().mkpath(dataDir);
        check(createDataFile(session), "create");
        check(session.openConnection(), "open");
        std::printf("generating and analysing 24 schools x 40 classes, %d students...\n", students);
        std::fflush(stdout);
        check(fillDemoRegion(session.db(), {24, 40, students, 20240601}), "demo region");
        check(recountActualCounts(session.db()), "recount");
        SubjectList subjects;
        check(loadSubjects(session.db(), &subjects), "subjects");
        RunOptions run;
        for (RunItem item : runOrder())
            run.items.insert(item);
        check(runAnalysis(session.db(), subjects, run, {}), "analysis");
    }
    check(session.openConnection(), "open");
    check(session.loadSubjects(), "subjects");
    if (hasComparison(session.db()))
        std::printf("note: the comparison workbook is written by export-all but not by the others\n");

    const QString rawFolder = work.filePath(QStringLiteral("raw"));
    const QString exportFolder = work.filePath(QStringLiteral("export"));
    const QString pandasFolder = work.filePath(QStringLiteral("pandas"));
    for (const QString &folder : {rawFolder, exportFolder, pandasFolder})
        QDir().mkpath(folder);
    const std::vector<RawWorkbook> books = loadCells(session.db(), session.subjects(), rawFolder);
    const QString cellsFile = work.filePath(QStringLiteral("cells.json"));
    {
        QFile json(cellsFile);
        if (!json.open(QIODevice::WriteOnly) ||
            json.write(cellsAsJson(loadCells(session.db(), session.subjects(), pandasFolder))) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(cellsFile));
            return 1;
        }
    }
    std::printf("cells in the %d workbooks: %lld; export-all threads: %d\n", groupWorkbookCount(), cellCount(books),
                threads);
    std::fflush(stdout);

    // Alternating rounds, so that every side sees the same load; the ratio of
    // each round and the summed CPU times are what compare.
    constexpr int kRounds = 3;
    std::vector<double> rawRatios;
    std::vector<double> pandasRatios;
    Seconds pandasTotal;
    Seconds rawTotal;
    Seconds exportTotal;
    for (int round = 1; round <= kRounds; ++round) {
        const Seconds raw = rawWrite(books);
        const Seconds exported = exportAll(session, exportFolder, threads);
        std::printf("round %d: export-all %.2f s (cpu %.2f s); raw libxlsxwriter %.2f s (cpu %.2f s): %.2fx", round,
                    exported.wall, exported.cpu, raw.wall, raw.cpu, exported.wall / raw.wall);
        Seconds pandas;
        if (pandasWrite(cellsFile, &pandas)) {
            std::printf("; pandas + xlsxwriter %.2f s (cpu %.2f s): export-all %.1fx faster", pandas.wall, pandas.cpu,
                        pandas.wall / exported.wall);
            pandasRatios.push_back(pandas.wall / exported.wall);
            pandasTotal.cpu += pandas.cpu;
        }
        std::printf("\n");
        std::fflush(stdout);
        rawRatios.push_back(exported.wall / raw.wall);
        rawTotal.wall += raw.wall;
        rawTotal.cpu += raw.cpu;
        exportTotal.wall += exported.wall;
        exportTotal.cpu += exported.cpu;
    }
    std::printf("export-all against the raw write: median wall ratio %.2f; cpu: raw %.2f s, export-all %.2f s, "
                "ratio %.2f\n",
                median(rawRatios), rawTotal.cpu / kRounds, exportTotal.cpu / kRounds, exportTotal.cpu / rawTotal.cpu);
    if (!pandasRatios.empty()) {
        std::printf("export-all against pandas + xlsxwriter: %.1fx faster (median of the rounds)\n",
                    median(pandasRatios));
        // pandas runs on one core: on a loaded machine its CPU time is the
        // steadier side of the comparison.
        std::printf("cpu: pandas + xlsxwriter %.2f s, export-all %.2f s (on %d threads), ratio %.1f\n",
                    pandasTotal.cpu / double(pandasRatios.size()), exportTotal.cpu / kRounds, threads,
                    (pandasTotal.cpu / double(pandasRatios.size())) / (exportTotal.cpu / kRounds));
    }
    // What each worker pays before its first row: the key derivation of
    // its own connection.
    const ConnectionOpener open = readOnlyConnections(session.databasePath(), session.settings().databaseKey);
    std::vector<double> opens;
    for (int i = 0; i < 3; ++i) {
        const Stopwatch watch;
        Status opened;
        check(open(&opened) ? Status::success() : opened, "read-only connection");
        opens.push_back(watch.elapsed().wall * 1000);
    }
    std::printf("a worker's read-only connection opens in %.0f ms (median of 3)\n", median(opens));
    std::printf("bytes written: raw %lld, export %lld, pandas %lld\n", folderBytes(rawFolder),
                folderBytes(exportFolder), folderBytes(pandasFolder));
    return 0;
}
