// Writes a score sheet of 200,000 rows (or the count given) with the .xlsx
// writer, then imports it into Fszb, and prints how long each step took.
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

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 200000;
    QTemporaryDir dir;
    Session session(dir.path());
    if (Status s = createDataFile(session); !s) {
        std::fprintf(stderr, "%s\n", qPrintable(s.message()));
        return 1;
    }
    if (Status s = session.openConnection(); !s)
        return 1;
    if (!session.db().exec(QStringLiteral("INSERT INTO Kmszb VALUES (1,'语文',150,128,90),(2,'数学',150,128,90),"
                                          "(3,'英语',150,128,90)")) ||
        !session.loadSubjects() || !buildSubjectTables(session.db(), session.subjects()))
        return 1;

    const QString path = dir.filePath(QStringLiteral("scores.xlsx"));
    QElapsedTimer timer;
    timer.start();
    {
        auto writer = createWorkbookWriter(path, WorkbookFormat::Xlsx);
        const QStringList header{QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("考号"),
                                 QStringLiteral("姓名"), QStringLiteral("语文"), QStringLiteral("数学"),
                                 QStringLiteral("英语")};
        if (!writer->addSheet(QStringLiteral("分数录入表")))
            return 1;
        for (int c = 0; c < header.size(); ++c)
            (void)writer->writeText(0, c, header[c]);
        for (int r = 1; r <= rows; ++r) {
            (void)writer->writeText(r, 0, QStringLiteral("第%1中学").arg(r % 20));
            (void)writer->writeText(r, 1, QString::number(r % 30 + 1));
            (void)writer->writeText(r, 2, QString::number(20230000 + r));
            (void)writer->writeText(r, 3, QStringLiteral("学生%1").arg(r % 5000));
            for (int c = 4; c < 7; ++c)
                (void)writer->writeNumber(r, c, (r * 7 + c * 13) % 1500 / 10.0);
        }
        if (Status s = writer->save(); !s) {
            std::fprintf(stderr, "%s\n", qPrintable(s.message()));
            return 1;
        }
    }
    const qint64 writeMs = timer.restart();

    // Reading alone, to tell the reader's share of the import.
    {
        std::unique_ptr<WorkbookReader> reader;
        SheetData sheet;
        if (!openWorkbook(path, &reader) || !reader->readSheet(0, &sheet))
            return 1;
    }
    const qint64 readMs = timer.restart();

    ImportRequest request;
    request.table = ImportTable::Scores;
    request.workbookPath = path;
    request.sheetName = QStringLiteral("分数录入表");
    int progressCalls = 0;
    request.progress = [&](int, int) { ++progressCalls; };
    const ImportResult result = importWorksheet(session, request);
    const qint64 importMs = timer.elapsed();
    if (!result.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(result.messages.value(0).text));
        return 1;
    }
    std::printf("rows: %d\nwrite .xlsx: %lld ms\nread the sheet alone: %lld ms\n"
                "import (read + check + insert, one transaction): %lld ms\nprogress updates: %d\n",
                result.imported, writeMs, readMs, importMs, progressCalls);
    return 0;
}
