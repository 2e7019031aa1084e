// Times the analysis run over synthetic regions and compares it with two
// floors in the same encrypted database:
//   - the copy floor: CREATE TABLE … AS SELECT of the score table once per
//     subject and once for the totals, in one transaction (writing the volume
//     of the student tables with no computation at all);
//   - the insert floor: as many rows as the run left in its result tables,
//     written with one prepared insert in one transaction.
// The run is timed as `tessarin-cli analyze` does it (the scores read into
// the image, the recount from it, checks, every item), twice: on a fresh
// region and again over its own results; its ratio to the copy floor is
// printed with and without the last item (quality). The quality item computes
// on another core while the items before it write, so what it adds is the
// difference between the run with it and the run without it (the faster of two
// runs each), not the time from its progress text to the end.
//
// With --gaokao the region is a 3+1+2 one (the demo's 选科, scores in the
// chosen subjects only, lines per 类别): the whole run of a 新高考 exam (the
// 新高考 总分 in the total-score tables, the gaokao item) against the same
// region analysed as an ordinary exam (选科 settings off), each the faster of
// two runs over its own results, with the time of each item.
//
//   bench_analysis [--max STUDENTS] [--sizes N,N,...] [--trace] [--gaokao]
//
// Default sizes 30000, 120000 and 480000 students (nine subjects).
#include "app/Startup.h"
#include "gaokao/GaokaoDemo.h"
#include "gaokao/GaokaoSettings.h"
#include "programs/Subsystems.h"
#include "quality/QualityRegistration.h"
#include "quality/QualitySettings.h"
#include "quality/QualityTables.h"
#include "stats/AnalysisRun.h"
#include "stats/DemoRegion.h"
#include "stats/ExamImage.h"
#include "stats/HeadCounts.h"
#include "store/Database.h"
#include "store/Session.h"
#include "store/Subjects.h"
#include "support/BenchBasics.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace tessarin;
using namespace tessarin::bench;

namespace {

struct Timing
{
    QString name;
    double seconds = 0;
};

// Rows in every table the run fills.
qint64 resultRows(Database &db)
{
    qint64 total = 0;
    const QStringList tables = db.tableNames();
    for (const QString &t : tables) {
        if (t == QLatin1String("Zfmcb") || t.endsWith(QStringLiteral("单科分段人数表")) ||
            t.endsWith(QStringLiteral("单科排名表")) || t == QLatin1String("Zffdfstjb") ||
            t == QLatin1String("XZffdfstjb") || t.endsWith(QStringLiteral("llyfb")) || t == QLatin1String("Xzfsjfb") ||
            t == QLatin1String("Bzfsjfb") ||
            std::any_of(qualityTables().begin(), qualityTables().end(),
                        [&](const QualityTable &q) { return q.name == t; })) {
            RecordSet rows;
            check(db.query(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t), {}, &rows), "count");
            total += rows.value(0, 0).toLongLong();
        }
    }
    return total;
}

// The floor: one prepared insert of `rows` rows shaped like a ranking row
// (four texts, a score, three ranks, a teacher), in one transaction.
double floorSeconds(Database &db, qint64 rows)
{
    check(db.exec(QStringLiteral("DROP TABLE IF EXISTS bench_floor")), "drop floor");
    check(db.exec(QStringLiteral("CREATE TABLE bench_floor(学校 varchar(10), 班级 varchar(5), 考号 varchar(10), "
                                 "姓名 varchar(6), 分数 NUMERIC(4,1), 班名次 integer, 校名次 integer, "
                                 "片名次 integer, 任课教师 varchar(6))")),
          "create floor");
    const double seconds = timed([&] {
        Transaction tx(db);
        Status status;
        Statement insert = db.prepare(QStringLiteral("INSERT INTO bench_floor VALUES(?,?,?,?,?,?,?,?,?)"), &status);
        check(status, "prepare floor");
        const QString school = QStringLiteral("城关中学");
        const QString teacher = QStringLiteral("王老师");
        for (qint64 i = 0; i < rows; ++i) {
            check(insert.execute({school, QStringLiteral("%1班").arg(i % 24 + 1), QString::number(2024000000 + i),
                                  QStringLiteral("学生"), double(i % 150), int(i % 50 + 1), int(i % 500 + 1),
                                  int(i % 9000 + 1), teacher}),
                  "insert floor");
        }
        check(tx.commit(), "commit floor");
    });
    check(db.exec(QStringLiteral("DROP TABLE bench_floor")), "drop floor");
    return seconds;
}

// The copy floor: the score table copied once per subject and once more,
// in one transaction, into new tables that are dropped afterwards.
double copyFloorSeconds(Database &db, int copies)
{
    const double seconds = timed([&] {
        Transaction tx(db);
        for (int i = 0; i < copies; ++i)
            check(db.exec(QStringLiteral("CREATE TABLE bench_copy%1 AS SELECT * FROM Fszb").arg(i)), "copy floor");
        check(tx.commit(), "commit copy floor");
    });
    Transaction tx(db);
    for (int i = 0; i < copies; ++i)
        check(db.exec(QStringLiteral("DROP TABLE bench_copy%1").arg(i)), "drop copy floor");
    check(tx.commit(), "commit drop");
    return seconds;
}

// One run as `tessarin-cli analyze` does it: the recount, the checks and every
// item; each item's time runs from its progress text to the next and goes to
// *timings when given.
double analyseOnce(Database &db, const RunOptions &items, QList<Timing> *timings)
{
    const bool keepTimings = timings != nullptr;
    QElapsedTimer timer;
    timer.start();
    SubjectList subjects;
    check(loadSubjects(db, &subjects), "subjects");
    // The recount reads the image that every item then computes from.
    ExamSource exam(db, subjects);
    const ExamImage *image = nullptr;
    check(exam.image(&image), "read scores");
    const qint64 read = timer.nsecsElapsed();
    check(recountActualCountsFrom(exam), "recount");
    if (keepTimings) {
        timings->append({QStringLiteral("read scores"), double(read) / 1e9});
        timings->append({QStringLiteral("recount"), double(timer.nsecsElapsed() - read) / 1e9});
    }
    qint64 last = timer.nsecsElapsed();
    // Before the first item: the checks and the work begun ahead (the quality
    // analysis' preparation, which in a 新高考 exam asks for the run's totals).
    QString current = QStringLiteral("before items");
    auto lap = [&](const QString &next) {
        const qint64 now = timer.nsecsElapsed();
        if (keepTimings && !current.isEmpty())
            timings->append({current, double(now - last) / 1e9});
        current = next;
        last = now;
    };
    check(runAnalysis(exam, items,
                      [&](const QString &text) {
                          for (RunItem item : runOrder()) {
                              if (progressText(item) == text)
                                  lap(itemKey(item));
                          }
                      }),
          "analysis");
    lap(QString());
    return double(timer.nsecsElapsed()) / 1e9;
}

RunOptions everyItem()
{
    RunOptions run;
    for (RunItem item : runOrder())
        run.items.insert(item);
    return run;
}

void fillRegion(Database &db, int students, bool gaokao, DemoRegionOptions *options)
{
    options->schools = students >= 100000 ? 40 : 30;
    options->classesPerSchool = students >= 100000 ? 24 : 20;
    options->students = students;
    if (gaokao)
        options->gaokao = QStringLiteral("3+1+2");
    check(fillDemoRegion(db, *options), "demo region");
    // Two admission lines, as the demo has them, so that students near them are listed.
    check(replaceCutLines(db, {{QStringLiteral("重点线"), QStringLiteral("800")},
                               {QStringLiteral("本科线"), QStringLiteral("650")}}),
          "admission lines");
    if (gaokao)
        check(fillDemoGaokao(db, *options), "选科");
}

bool g_trace = false;

// Prints every statement that takes more than 20 ms (with --trace).
int traceSlowStatements(unsigned, void *, void *stmt, void *nanoseconds)
{
    const auto ns = *static_cast<sqlite3_int64 *>(nanoseconds);
    if (ns > 20000000) {
        char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(stmt));
        std::printf("    [%.3f s] %.300s\n", double(ns) / 1e9, sql ? sql : "?");
        sqlite3_free(sql);
    }
    return 0;
}

// The same 3+1+2 region analysed as a 新高考 exam and as an ordinary one.
void runGaokaoSize(int students)
{
    QTemporaryDir dir;
    Session session(dir.path());
    check(createDataFile(session), "create data.dat");
    check(session.openConnection(), "open");
    Database &db = session.db();
    DemoRegionOptions options;
    const double fill = timed([&] { fillRegion(db, students, true, &options); });
    if (g_trace)
        sqlite3_trace_v2(db.handle(), SQLITE_TRACE_PROFILE, &traceSlowStatements, nullptr);
    const RunOptions run = everyItem();
    const auto fasterOfTwo = [&](QList<Timing> *timings) {
        analyseOnce(db, run, nullptr); // over its own results from here on
        QList<Timing> a, b;
        const double first = analyseOnce(db, run, &a);
        const double second = analyseOnce(db, run, &b);
        *timings = first <= second ? a : b;
        return std::min(first, second);
    };
    QList<Timing> gaokaoTimings, ordinaryTimings;
    const double gaokao = fasterOfTwo(&gaokaoTimings);
    check(switchGaokaoOff(db), "选科 off");
    const double ordinary = fasterOfTwo(&ordinaryTimings);

    std::printf("\n%d students (%d classes), 3+1+2 region built in %.2f s\n", students,
                options.schools * options.classesPerSchool, fill);
    std::printf("  %-16s %10s %10s\n", "", "新高考", "ordinary");
    for (const Timing &t : gaokaoTimings) {
        double other = 0;
        for (const Timing &o : ordinaryTimings) {
            if (o.name == t.name)
                other = o.seconds;
        }
        std::printf("  %-16s %8.3f s %8.3f s\n", qPrintable(t.name), t.seconds, other);
    }
    std::printf("  %-16s %8.3f s %8.3f s\n", "whole run", gaokao, ordinary);
    std::printf("  %-16s %8.2f     (goal: at most 1.25)\n", "新高考 / ordinary", gaokao / ordinary);
    std::fflush(stdout);
}

void runSize(int students)
{
    QTemporaryDir dir;
    Session session(dir.path());
    check(createDataFile(session), "create data.dat");
    check(session.openConnection(), "open");
    Database &db = session.db();

    DemoRegionOptions options;
    const double fill = timed([&] { fillRegion(db, students, false, &options); });

    if (g_trace)
        sqlite3_trace_v2(db.handle(), SQLITE_TRACE_PROFILE, &traceSlowStatements, nullptr);
    // As `tessarin-cli analyze` runs it: the recount, the checks and every
    // item; each item's time runs from its progress text to the next.
    const RunOptions run = everyItem();
    RunOptions withoutQuality = run;
    withoutQuality.items.remove(qualityRunItem());
    QList<Timing> timings;
    auto analyse = [&](bool keepTimings, const RunOptions &items) {
        return analyseOnce(db, items, keepTimings ? &timings : nullptr);
    };
    const double first = analyse(false, run);
    const double again = std::min(analyse(true, run), analyse(false, run));
    const double without = std::min(analyse(false, withoutQuality), analyse(false, withoutQuality));
    const qint64 rows = resultRows(db);
    SubjectList subjects;
    check(loadSubjects(db, &subjects), "subjects");
    // The faster of two, as for the runs: like is compared with like.
    const double copyFloor =
        std::min(copyFloorSeconds(db, int(subjects.size()) + 1), copyFloorSeconds(db, int(subjects.size()) + 1));
    const double insertFloor = floorSeconds(db, rows);

    std::printf("\n%d students (%d classes), region built in %.2f s\n", students,
                options.schools * options.classesPerSchool, fill);
    const double nlogn = students * std::log2(double(students));
    for (const Timing &t : timings)
        std::printf("  %-16s %8.3f s   %6.1f ns per n·log2 n\n", qPrintable(t.name), t.seconds,
                    t.seconds * 1e9 / nlogn);
    std::printf("  %-16s %8.3f s\n", "first run", first);
    std::printf("  %-16s %8.3f s   (over its own results)\n", "whole run", again);
    std::printf("  %-16s %8.3f s   (the same without quality)\n", "rest of the run", without);
    // What the quality item adds to the run of the other items.
    std::printf("  %-16s %8.1f %%   of the rest of the run (goal: at most 25 %%)\n", "quality adds",
                100 * (again - without) / without);
    std::printf("  %-16s %8.3f s   (%lld result rows)\n", "insert floor", insertFloor, static_cast<long long>(rows));
    std::printf("  %-16s %8.3f s   (%lld copies of the score table)\n", "copy floor", copyFloor,
                static_cast<long long>(subjects.size() + 1));
    std::printf("  %-16s %8.2f\n", "run / insert", again / insertFloor);
    std::printf("  %-16s %8.2f\n", "run / copy", again / copyFloor);
    // The run without its last item, the quality analysis, which came later.
    std::printf("  %-16s %8.2f   (without quality)\n", "run / copy", without / copyFloor);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    tessarin::registerSubsystemCores();
    QList<int> sizes{30000, 120000, 480000};
    int max = 0;
    bool gaokao = false;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--max") && i + 1 < args.size()) {
            max = args[++i].toInt();
        } else if (args[i] == QLatin1String("--trace")) {
            g_trace = true;
        } else if (args[i] == QLatin1String("--gaokao")) {
            gaokao = true;
        } else if (args[i] == QLatin1String("--sizes") && i + 1 < args.size()) {
            sizes.clear();
            for (const QString &n : args[++i].split(QLatin1Char(',')))
                sizes << n.toInt();
        } else {
            std::fprintf(stderr, "usage: bench_analysis [--max STUDENTS] [--sizes N,N,...] [--trace] [--gaokao]\n");
            return 2;
        }
    }
    for (int n : sizes) {
        if (n > 0 && (max <= 0 || n <= max))
            gaokao ? runGaokaoSize(n) : runSize(n);
    }
    return 0;
}
