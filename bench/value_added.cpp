// Times the value-added evaluation of two exams of the same region: an
// earlier exam (a demo region, analysed) and this exam (its copy with every
// score moved a little and by an effect of its school and class, analysed
// again), as `tessarin-cli value-added` runs it.
//
//   bench_value_added prepare DIR [--students N]   the two exams, DIR/now and DIR/before
//   bench_value_added run DIR [--rounds R] [--csv OUT]
//
// `run` is a process of its own, so the peak memory it prints is the
// evaluation's (with the process's own start). `--csv OUT` writes both exams'
// scores, the class records and the four result tables as CSV files for
// bench/value_added_check.py, which computes the tables again with pandas
// and statsmodels.
#include "app/Startup.h"
#include "compare/ValueAddedEvaluation.h"
#include "programs/Subsystems.h"
#include "stats/AnalysisRun.h"
#include "stats/DemoRegion.h"
#include "stats/HeadCounts.h"
#include "store/Database.h"
#include "store/Maintenance.h"
#include "store/RowStream.h"
#include "store/Session.h"
#include "store/SqlIdentifier.h"
#include "store/SubjectSchema.h"
#include "store/Subjects.h"
#include "support/BenchBasics.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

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

// Every score moves by −5 … +5 marks and by its school's and class's effect
// (−3 … +3 marks each), within 0 … full marks.
void moveScores(Database &db)
{
    SubjectList subjects;
    check(loadSubjects(db, &subjects), "subjects");
    Transaction tx(db);
    const QString effect = QStringLiteral("((unicode(substr(学校, 1, 1)) + unicode(substr(学校, 2, 1))) % 7 - 3 + "
                                          "(CAST(班级 AS INTEGER) * 5) % 7 - 3)");
    for (qsizetype j = 0; j < subjects.size(); ++j) {
        const QString column = quoteIdentifier(subjects[j].name);
        check(db.exec(QStringLiteral("UPDATE Fszb SET %1 = max(0, min(?, %1 + ((rowid * 7 + ?) % 11) - 5 + %2)) "
                                     "WHERE %1 IS NOT NULL")
                          .arg(column, effect),
                      {subjects[j].full, int(j)}),
              "move scores");
    }
    check(tx.commit(), "commit");
}

int prepare(const QString &dir, int students)
{
    const QString before = QDir(dir).filePath(QStringLiteral("before"));
    const QString now = QDir(dir).filePath(QStringLiteral("now"));
    QDir().mkpath(before);
    QDir().mkpath(now);
    Session earlier(before);
    check(createDataFile(earlier), "create earlier");
    check(earlier.openConnection(), "open earlier");
    DemoRegionOptions options;
    options.schools = 40;
    options.classesPerSchool = 24;
    options.students = students;
    check(fillDemoRegion(earlier.db(), options), "demo region");
    analyse(earlier.db());
    Session current(now);
    check(backupDatabase(earlier, current.databasePath()), "copy");
    earlier.closeConnection();
    check(current.openConnection(), "open current");
    moveScores(current.db());
    analyse(current.db());
    std::printf("two exams of %d students, nine subjects, in %s\n", students, qPrintable(dir));
    return 0;
}

// The rows of `sql` as CSV (the demo's texts hold no comma or quote).
void writeCsv(Database &db, const QString &sql, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    Status status;
    Statement statement = db.prepare(sql, &status);
    check(status, "prepare");
    QStringList names;
    for (int c = 0; c < statement.columnCount(); ++c)
        names << statement.columnName(c);
    file.write((names.join(u',') + u'\n').toUtf8());
    RecordSet rows;
    check(db.query(sql, {}, &rows), "read");
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList values;
        for (int c = 0; c < rows.columnCount(); ++c) {
            const QVariant &v = rows.value(r, c);
            values << (v.isNull()                        ? QString()
                       : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                                                         : v.toString());
        }
        file.write((values.join(u',') + u'\n').toUtf8());
    }
}

// Both exams' scores: Zfmcb's students with each subject's score from its
// ranking table, row for row as the analysis writes them.
QString scoresQuery(const SubjectList &subjects)
{
    QString columns = QStringLiteral("z.学校, z.班级, z.考号, z.姓名, z.总分");
    QString joins;
    for (qsizetype j = 0; j < subjects.size(); ++j) {
        columns += QStringLiteral(", t%1.%2").arg(j).arg(quoteIdentifier(subjects[j].name));
        joins += QStringLiteral(" LEFT JOIN %1 t%2 ON t%2.rowid = z.rowid")
                     .arg(quoteIdentifier(subjectRankingTableName(subjects[j].name)))
                     .arg(j);
    }
    return QStringLiteral("SELECT %1 FROM Zfmcb z%2 ORDER BY z.rowid").arg(columns, joins);
}

void writeInputsAndTables(Session &current, const QString &earlierPath, const QString &out)
{
    QDir().mkpath(out);
    Database &db = current.db();
    check(current.loadSubjects(), "subjects");
    writeCsv(db, scoresQuery(current.subjects()), QDir(out).filePath(QStringLiteral("now.csv")));
    writeCsv(db, QStringLiteral("SELECT * FROM Bjxxb ORDER BY rowid"),
             QDir(out).filePath(QStringLiteral("classes.csv")));
    for (const char *table : {"Zzpjb", "Zzmxb", "Zzxsb", "Zzzyb"})
        writeCsv(db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QString::fromUtf8(table)),
                 QDir(out).filePath(QString::fromUtf8(table) + QStringLiteral(".csv")));
    Status opened;
    std::unique_ptr<Database> earlier =
        Database::open(earlierPath, current.settings().databaseKey, &opened, Database::OpenMode::ReadOnly);
    check(opened, "open earlier");
    SubjectList subjects;
    check(loadSubjects(*earlier, &subjects), "earlier subjects");
    writeCsv(*earlier, scoresQuery(subjects), QDir(out).filePath(QStringLiteral("before.csv")));
}

int run(const QString &dir, int rounds, const QString &csv)
{
    Session current(QDir(dir).filePath(QStringLiteral("now")));
    check(current.openConnection(), "open current");
    const QString earlierPath = QDir(dir).filePath(QStringLiteral("before/data.dat"));
    std::vector<double> times, cpuTimes;
    for (int round = 0; round < rounds; ++round) {
        const double cpuStart = cpuSeconds();
        QElapsedTimer timer;
        timer.start();
        struct Step
        {
            QString text;
            qint64 start;
            double peakBefore; // the process's peak memory when the step began
        };
        QList<Step> steps;
        ValueAddedSummary summary;
        check(evaluateValueAdded(current, earlierPath, {}, &summary,
                                 [&](const QString &step) {
                                     steps.append({step, timer.nsecsElapsed(), peakMegabytes()});
                                 }),
              "value added");
        const qint64 end = timer.nsecsElapsed();
        times.push_back(double(end) / 1e9);
        cpuTimes.push_back(cpuSeconds() - cpuStart);
        std::printf("round %d: %.2f s, CPU %.2f s (%lld matched)", round + 1, times.back(), cpuTimes.back(),
                    qlonglong(summary.matched));
        // Each step's seconds and the peak memory at its end.
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const bool last = i + 1 == steps.size();
            const qint64 next = last ? end : steps[i + 1].start;
            std::printf("  %s %.2f s %.0f MB", qPrintable(steps[i].text), double(next - steps[i].start) / 1e9,
                        last ? peakMegabytes() : steps[i + 1].peakBefore);
        }
        std::printf("\n");
    }
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    std::printf("median %.2f s, best %.2f s; CPU median %.2f s (both cores); peak memory %.0f MB\n",
                times[times.size() / 2], times.front(), cpuTimes[cpuTimes.size() / 2], peakMegabytes());
    if (!csv.isEmpty())
        writeInputsAndTables(current, earlierPath, csv);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    tessarin::registerSubsystemCores();
    const QStringList args = app.arguments();
    if (args.size() < 3 || (args[1] != QLatin1String("prepare") && args[1] != QLatin1String("run"))) {
        std::fprintf(stderr,
                     "usage: bench_value_added prepare DIR [--students N] | run DIR [--rounds R] [--csv OUT]\n");
        return 2;
    }
    int students = 120000;
    int rounds = 3;
    QString csv;
    for (qsizetype i = 3; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--students"))
            students = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--rounds"))
            rounds = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--csv"))
            csv = args[i + 1];
    }
    return args[1] == QLatin1String("prepare") ? prepare(args[2], students) : run(args[2], rounds, csv);
}
