// Writes a score sheet with our own writer and imports it into Fszb, and
// prints how long each step took: an .xlsx of 200,000 rows and an .xls of
// 65,000 rows (the .xls grid ends at 65,536), or the counts given.
//   bench_import [XLSX_ROWS [XLS_ROWS]]
#include "app/Startup.h"
#include "exchange/Workbook.h"
#include "exchange/WorkbookImport.h"
#include "store/Session.h"
#include "store/SubjectSchema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace tessarin;

namespace {

// Runs one self-contained case per workbook format: a fresh temporary data folder, three subjects
// with their tables, a generated sheet, then a timed write, plain read and import of the same
// file. The subjects go into Kmszb before loadSubjects and buildSubjectTables run, because the
// tables are built from the loaded list. A case that fails returns false, and main then exits with
// 1 without starting the next.
bool prepareSession(Session &session)
{
    if (Status s = createDataFile(session); !s) {
        std::fprintf(stderr, "%s\n", qPrintable(s.message()));
        return false;
    }
    return session.openConnection() &&
           session.db().exec(QStringLiteral("INSERT INTO Kmszb VALUES (1,'语文',150,128,90),(2,'数学',150,128,90),"
                                            "(3,'英语',150,128,90)")) &&
           session.loadSubjects() && buildSubjectTables(session.db(), session.subjects());
}

// The header takes row 0, so N rows of scores fill N + 1 rows of the grid. The status of each cell
// write is dropped; the caller hears only of addSheet and save.
Status writeScores(const QString &path, WorkbookFormat format, int rows)
{
    auto writer = createWorkbookWriter(path, format);
    const QStringList header{QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("考号"),
                             QStringLiteral("姓名"), QStringLiteral("语文"), QStringLiteral("数学"),
                             QStringLiteral("英语")};
    if (Status s = writer->addSheet(QStringLiteral("分数录入表")); !s)
        return s;
    for (int c = 0; c < header.size(); ++c)
        (void)writer->writeText(0, c, header[c]);
    for (int r = 1; r <= rows; ++r) {
        (void)writer->writeText(r, 0, QStringLiteral("第%1中学").arg(r % 20));
        (void)writer->writeText(r, 1, QString::number(r % 30 + 1));
        (void)writer->writeText(r, 2, QString::number(20230000 + r));
        (void)writer->writeText(r, 3, QStringLiteral("学生%1").arg(r % 5000));
        // Worked out from the position, so each run writes the same scores, from 0.0 to 149.9: row
        // 1, column 4 gives (7 + 52) % 1500 / 10.0 = 5.9.
        for (int c = 4; c < 7; ++c)
            (void)writer->writeNumber(r, c, (r * 7 + c * 13) % 1500 / 10.0);
    }
    return writer->save();
}

bool runCase(WorkbookFormat format, int rows)
{
    const char *name = format == WorkbookFormat::Xls ? ".xls" : ".xlsx";
    // Declared before the session so that it is destroyed after it: the folder must outlive the
    // session that works in it.
    QTemporaryDir dir;
    Session session(dir.path());
    if (!prepareSession(session))
        return false;
    const QString path =
        dir.filePath(format == WorkbookFormat::Xls ? QStringLiteral("scores.xls") : QStringLiteral("scores.xlsx"));
    QElapsedTimer timer;
    timer.start();
    if (Status s = writeScores(path, format, rows); !s) {
        std::fprintf(stderr, "%s\n", qPrintable(s.message()));
        return false;
    }
    const qint64 writeMs = timer.restart();

    // Reading alone, to tell the reader's share of the import.
    {
        // The block frees the reader and the sheet before the import starts; freeing them still
        // counts as reading time.
        std::unique_ptr<WorkbookReader> reader;
        SheetData sheet;
        if (!openWorkbook(path, &reader) || !reader->readSheet(0, &sheet))
            return false;
    }
    const qint64 readMs = timer.restart();

    ImportRequest request;
    request.table = ImportTable::Scores;
    request.workbookPath = path;
    // Must be the name writeScores gave the sheet.
    request.sheetName = QStringLiteral("分数录入表");
    int progressCalls = 0;
    request.progress = [&](int, int) { ++progressCalls; };
    const ImportResult result = importWorksheet(session, request);
    const qint64 importMs = timer.elapsed();
    if (!result.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(result.messages.value(0).text));
        return false;
    }
    std::printf("%s rows: %d\n  write: %lld ms\n  read the sheet alone: %lld ms\n"
                "  import (read + check + insert, one transaction): %lld ms\n  progress updates: %d\n",
                name, result.imported, writeMs, readMs, importMs, progressCalls);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A count of 0, or text that atoi cannot read, skips that format: bench_import 0 1000 runs the
    // .xls case alone.
    const int xlsxRows = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int xlsRows = argc > 2 ? std::atoi(argv[2]) : 65000;
    if (xlsxRows > 0 && !runCase(WorkbookFormat::Xlsx, xlsxRows))
        return 1;
    if (xlsRows > 0 && !runCase(WorkbookFormat::Xls, xlsRows))
        return 1;
    return 0;
}
