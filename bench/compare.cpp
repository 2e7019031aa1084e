// Times the comparison of two exams of the same region: an earlier exam
// (a demo region, analysed) and this exam (its copy with every score moved a
// little, analysed again), as `tessarin-cli compare` runs it: both exams'
// result tables read, the students matched by 考号, the four tables written.
//
//   bench_compare [--students N] [--rounds R]
//
// Default 120000 students (nine subjects), three rounds. Each round prints its
// time and the CPU time of the process (the two exams are read side by side).
#include "app/Startup.h"
#include "compare/ExamComparison.h"
#include "programs/Subsystems.h"
#include "stats/AnalysisRun.h"
#include "stats/DemoRegion.h"
#include "stats/HeadCounts.h"
#include "store/Database.h"
#include "store/Maintenance.h"
#include "store/Session.h"
#include "store/SqlIdentifier.h"
#include "store/Subjects.h"
#include "support/BenchBasics.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace tessarin;
using namespace tessarin::bench;

namespace {

void analyse(Database &db)
{
    check(recountActualCounts(db), "recount");
    SubjectList subjects;
    check(loadSubjects(db, &subjects), "subjects");
    RunOptions run;
    run.items = {RunItem::Region,     RunItem::School,    RunItem::Class,      RunItem::SchoolTotal,
                 RunItem::ClassTotal, RunItem::TotalRank, RunItem::SubjectRank};
    check(runAnalysis(db, subjects, run, {}), "analysis");
}

// Every score moves by −5 … +5 marks within 0 … full marks.
void moveScores(Database &db)
{
    SubjectList subjects;
    check(loadSubjects(db, &subjects), "subjects");
    Transaction tx(db);
    for (qsizetype j = 0; j < subjects.size(); ++j) {
        const QString column = quoteIdentifier(subjects[j].name);
        check(db.exec(QStringLiteral("UPDATE Fszb SET %1 = max(0, min(?, %1 + ((rowid * 7 + ?) % 11) - 5)) "
                                     "WHERE %1 IS NOT NULL")
                          .arg(column),
                      {subjects[j].full, int(j)}),
              "move scores");
    }
    check(tx.commit(), "commit");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    tessarin::registerSubsystemCores();
    int students = 120000;
    int rounds = 3;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--students"))
            students = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--rounds"))
            rounds = args[i + 1].toInt();
    }

    QTemporaryDir earlierDir;
    QTemporaryDir currentDir;
    Session earlier(earlierDir.path());
    check(createDataFile(earlier), "create earlier");
    check(earlier.openConnection(), "open earlier");
    DemoRegionOptions options;
    options.schools = 40;
    options.classesPerSchool = 24;
    options.students = students;
    check(fillDemoRegion(earlier.db(), options), "demo region");
    analyse(earlier.db());

    Session current(currentDir.path());
    check(backupDatabase(earlier, current.databasePath()), "copy");
    earlier.closeConnection();
    check(current.openConnection(), "open current");
    moveScores(current.db());
    analyse(current.db());
    std::printf("two exams of %d students, nine subjects\n", students);

    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        const std::clock_t cpuStart = std::clock();
        QElapsedTimer timer;
        timer.start();
        QList<QPair<QString, qint64>> steps;
        ComparisonSummary summary;
        check(compareWithEarlierExam(current, QDir(earlierDir.path()).filePath(QStringLiteral("data.dat")),
                                     KeyChoice::Auto, &summary,
                                     [&](const QString &step) {
                                         steps.append({step, timer.nsecsElapsed()});
                                     }),
              "compare");
        const qint64 end = timer.nsecsElapsed();
        times.push_back(double(end) / 1e9);
        const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        std::printf("round %d: %.2f s (CPU %.2f s on both cores; %lld matched by %s)", round + 1, times.back(), cpu,
                    qlonglong(summary.matched), qPrintable(keyName(summary.key)));
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const qint64 next = i + 1 < steps.size() ? steps[i + 1].second : end;
            std::printf("  %s %.2f", qPrintable(steps[i].first), double(next - steps[i].second) / 1e9);
        }
        std::printf("\n");
    }
    std::sort(times.begin(), times.end());
    std::printf("median %.2f s, best %.2f s\n", times[times.size() / 2], times.front());
    return 0;
}
