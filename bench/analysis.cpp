// Times the analysis run over synthetic regions and compares it with the
// floor: writing the same number of result rows into the same encrypted
// database with one prepared insert in one transaction.
//
//   bench_analysis [--max STUDENTS] [--sizes N,N,...]
//
// Default sizes 30000, 120000 and 480000 students (nine subjects).
#include "app/Startup.h"
#include "editing/HeadCounts.h"
#include "stats/BandCounts.h"
#include "stats/DemoRegion.h"
#include "stats/RateSummaries.h"
#include "stats/SubjectRanking.h"
#include "stats/TotalAverages.h"
#include "stats/TotalScores.h"
#include "store/Subjects.h"
#include "store/Database.h"
#include "store/Session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>

using namespace tessarin;

namespace {

struct Timing
{
    QString name;
    double seconds = 0;
};

void check(const Status &s, const char *what)
{
    if (!s) {
        std::fprintf(stderr, "%s: %s\n", what, qPrintable(s.message()));
        std::exit(1);
    }
}

double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// Rows in every table the run fills.
qint64 resultRows(Database &db)
{
    qint64 total = 0;
    const QStringList tables = db.tableNames();
    for (const QString &t : tables) {
        if (t == QLatin1String("Zfmcb") || t.endsWith(QStringLiteral("单科分段人数表")) ||
            t.endsWith(QStringLiteral("单科排名表")) || t == QLatin1String("Zffdfstjb") ||
            t == QLatin1String("XZffdfstjb") || t.endsWith(QStringLiteral("llyfb")) || t == QLatin1String("Xzfsjfb") ||
            t == QLatin1String("Bzfsjfb")) {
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

void runSize(int students)
{
    QTemporaryDir dir;
    Session session(dir.path());
    check(createDataFile(session), "create data.dat");
    check(session.openConnection(), "open");
    Database &db = session.db();

    DemoRegionOptions options;
    options.schools = students >= 100000 ? 40 : 30;
    options.classesPerSchool = students >= 100000 ? 24 : 20;
    options.students = students;
    const double fill = timed([&] { check(fillDemoRegion(db, options), "demo region"); });

    if (g_trace)
        sqlite3_trace_v2(db.handle(), SQLITE_TRACE_PROFILE, &traceSlowStatements, nullptr);
    QList<Timing> timings;
    SubjectList subjects;
    check(loadSubjects(db, &subjects), "subjects");
    const HeadCountBasis basis = HeadCountBasis::Evaluated;
    auto step = [&](const char *name, const std::function<Status()> &compute) {
        timings.append({QString::fromLatin1(name), timed([&] { check(compute(), name); })});
    };
    // Every item of the run, in the run's order; the total-score band counts
    // come from the scores because the ranking item rebuilds Zfmcb next.
    const double whole = timed([&] {
        step("recount", [&] { return recountActualCounts(db); });
        step("region", [&] { return calcRegionRates(db, subjects, basis); });
        step("school", [&] { return calcSchoolRates(db, subjects, basis); });
        step("class", [&] { return calcClassRates(db, subjects, basis); });
        step("teacher", [&] { return calcTeacherRates(db, subjects, basis); });
        step("school-total", [&] { return calcSchoolTotalAverages(db, subjects, basis); });
        step("class-total", [&] { return calcClassTotalAverages(db, subjects, basis); });
        step("subject-bands", [&] { return countSubjectBands(db); });
        step("total-bands", [&] { return countTotalScoreBandsBeforeRanking(db); });
        step("total-rank", [&] { return computeTotalScoreRanks(db); });
        step("subject-rank", [&] { return rankSubjectScores(db, subjects); });
    });
    const qint64 rows = resultRows(db);
    const double floor = floorSeconds(db, rows);

    std::printf("\n%d students (%d classes), region built in %.2f s\n", students,
                options.schools * options.classesPerSchool, fill);
    const double nlogn = students * std::log2(double(students));
    for (const Timing &t : timings)
        std::printf("  %-16s %8.3f s   %6.1f ns per n·log2 n\n", qPrintable(t.name), t.seconds,
                    t.seconds * 1e9 / nlogn);
    std::printf("  %-16s %8.3f s\n", "whole run", whole);
    std::printf("  %-16s %8.3f s   (%lld result rows)\n", "floor", floor, static_cast<long long>(rows));
    std::printf("  %-16s %8.2f\n", "run / floor", whole / floor);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes{30000, 120000, 480000};
    int max = 0;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--max") && i + 1 < args.size()) {
            max = args[++i].toInt();
        } else if (args[i] == QLatin1String("--trace")) {
            g_trace = true;
        } else if (args[i] == QLatin1String("--sizes") && i + 1 < args.size()) {
            sizes.clear();
            for (const QString &n : args[++i].split(QLatin1Char(',')))
                sizes << n.toInt();
        } else {
            std::fprintf(stderr, "usage: bench_analysis [--max STUDENTS] [--sizes N,N,...] [--trace]\n");
            return 2;
        }
    }
    for (int n : sizes) {
        if (n > 0 && (max <= 0 || n <= max))
            runSize(n);
    }
    return 0;
}
