// Times the 新高考 analysis (the `gaokao` item) and the import of a 选科
// sheet over synthetic 3+1+2 regions (the twelve 组合 in the demo's shares,
// scores only in the chosen subjects).
//
//   bench_gaokao prepare DIR STUDENTS   a data folder
//   bench_gaokao run DIR [--alone]      the exam image read, the run of
//                                       every other item, then the item
//                                       twice: times, and the peak memory
//                                       before and after the item (--alone:
//                                       the item on the image alone)
//   bench_gaokao import DIR             a 考号 × 选科 sheet (.xlsx) of every
//                                       student written, then imported
//
// The item is timed in a process of its own so that its memory is not the
// preparation's.
#include "app/Startup.h"
#include "exchange/Workbook.h"
#include "gaokao/GaokaoDemo.h"
#include "gaokao/GaokaoRegistration.h"
#include "gaokao/Selections.h"
#include "programs/Subsystems.h"
#include "stats/AnalysisRun.h"
#include "stats/DemoRegion.h"
#include "stats/ExamImage.h"
#include "store/Database.h"
#include "store/RecordSet.h"
#include "store/Session.h"
#include "store/Subjects.h"
#include "support/BenchBasics.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

using namespace tessarin;
using namespace tessarin::bench;

namespace {

int prepare(const QString &dirPath, int students)
{
    QDir().mkpath(dirPath);
    Session session(dirPath);
    check(createDataFile(session), "create data.dat");
    check(session.openConnection(), "open");
    Database &db = session.db();
    DemoRegionOptions options;
    options.schools = students >= 100000 ? 40 : 20;
    options.classesPerSchool = students >= 100000 ? 24 : 12;
    options.students = students;
    options.gaokao = QStringLiteral("3+1+2");
    const double seconds = timed([&] {
        check(fillDemoRegion(db, options), "demo region");
        check(fillDemoGaokao(db, options), "选科");
    });
    std::printf("prepared %d students in %.1f s\n", students, seconds);
    return 0;
}

int run(const QString &dirPath, bool alone)
{
    Session session(dirPath);
    check(session.openConnection(), "open");
    Database &db = session.db();
    SubjectList subjects;
    check(loadSubjects(db, &subjects), "subjects");
    ExamSource source(db, subjects);
    const ExamImage *image = nullptr;
    const double read = timed([&] { check(source.image(&image), "image"); });
    const double imagePeak = peakMegabytes();
    std::printf("exam image of %lld students read in %.2f s (peak %.0f MB)\n",
                static_cast<long long>(image->studentCount()), read, imagePeak);
    const RunItem gaokao = gaokaoRunItem();
    // The item comes last in a run: first the run of every other item on the
    // same image, whose peak the item's memory is measured against.
    double before = imagePeak;
    if (!alone) {
        RunOptions others;
        for (const RunItem item : runOrder()) {
            if (item != gaokao)
                others.items.insert(item);
        }
        const double seconds = timed([&] { check(runAnalysis(source, others, {}), "the other items"); });
        before = peakMegabytes();
        std::printf("the run without the gaokao item: %.2f s (peak %.0f MB)\n", seconds, before);
    }
    RunOptions options;
    options.items = {gaokao};
    for (int round = 1; round <= 2; ++round) {
        QStringList notices;
        // Through the run, as `analyze` computes the item.
        const double seconds = timed([&] { check(runAnalysis(source, options, {}, &notices), "gaokao"); });
        std::printf("gaokao item, round %d: %.2f s\n", round, seconds);
    }
    std::printf("peak memory: %.0f MB, %.0f MB more than %s\n", peakMegabytes(), peakMegabytes() - before,
                alone ? "with the image alone" : "the run without the item");
    return 0;
}

int importSheet(const QString &dirPath)
{
    Session session(dirPath);
    check(session.openConnection(), "open");
    Database &db = session.db();
    RecordSet rows;
    check(db.query(QStringLiteral("SELECT 考号, 组合 FROM Xkb ORDER BY rowid"), {}, &rows), "Xkb");
    const QString path = QDir(dirPath).filePath(QStringLiteral("选科.xlsx"));
    const double written = timed([&] {
        auto writer = createWorkbookWriter(path, WorkbookFormat::Xlsx);
        check(writer->addSheet(QStringLiteral("选科")), "sheet");
        check(writer->writeText(0, 0, QStringLiteral("考号")), "cell");
        check(writer->writeText(0, 1, QStringLiteral("选科组合")), "cell");
        for (int r = 0; r < rows.rowCount(); ++r) {
            check(writer->writeText(r + 1, 0, rows.text(r, 0)), "cell");
            // Every other row with its subjects set apart by 、.
            QString text = rows.text(r, 1);
            if (r % 2) {
                QStringList names;
                for (const QChar c : text)
                    names << QString(c);
                text = names.join(QStringLiteral("、"));
            }
            check(writer->writeText(r + 1, 1, text), "cell");
        }
        check(writer->save(), "save");
    });
    std::printf("sheet of %d students written in %.2f s (%.1f MB)\n", rows.rowCount(), written,
                double(QFileInfo(path).size()) / 1e6);
    int imported = 0;
    const double seconds = timed([&] { check(importSelections(db, path, {}, &imported), "import"); });
    std::printf("import selections: %.2f s (%d students)\n", seconds, imported);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerSubsystemCores();
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("prepare") && args.size() == 3)
        return prepare(args[1], args[2].toInt());
    if (args.value(0) == QLatin1String("run") && (args.size() == 2 || args.value(2) == QLatin1String("--alone")))
        return run(args[1], args.size() == 3);
    if (args.value(0) == QLatin1String("import") && args.size() == 2)
        return importSheet(args[1]);
    std::fprintf(stderr, "usage: bench_gaokao prepare DIR STUDENTS | run DIR [--alone] | import DIR\n");
    return 2;
}
