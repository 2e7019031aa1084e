// Times the score window's listings (every student with the computed 总分, in
// the three orders) over a whole district's examination: the keys counted and
// ordered by the store, then the first screen (one chunk of rows) read by key.
//
//   bench_score_listing [STUDENTS]
#include "editing/ScoreRecords.h"
#include "store/Database.h"
#include "store/Listing.h"
#include "store/SubjectSchema.h"
#include "support/GuiBench.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

using namespace tessarin;

int main(int argc, char **argv)
{
    const int students = argc > 1 ? std::atoi(argv[1]) : 200000;
    // Declared before the database and so destroyed after it: the file is closed before its folder
    // is deleted.
    QTemporaryDir dir;
    Status status;
    auto db = Database::open(dir.filePath(QStringLiteral("data.dat")), "bench", &status, Database::OpenMode::CreateNew);
    if (!db) {
        std::fprintf(stderr, "%s\n", qPrintable(status.message()));
        return 1;
    }
    const SubjectList subjects = {{"语文", 150, 0, 0}, {"数学", 150, 0, 0}, {"英语", 150, 0, 0},
                                  {"物理", 100, 0, 0}, {"化学", 100, 0, 0}, {"生物", 100, 0, 0},
                                  {"政治", 100, 0, 0}, {"历史", 100, 0, 0}, {"地理", 100, 0, 0}};
    if (Status s = buildSubjectTables(*db, subjects); !s) {
        std::fprintf(stderr, "%s\n", qPrintable(s.message()));
        return 1;
    }

    QElapsedTimer timer;
    timer.start();
    {
        Transaction tx(*db);
        // Four texts for the student, then one score per entry of `subjects` in its order: nine
        // subjects make 13 placeholders, so a change to that list changes this statement too.
        Statement insert = db->prepare(QStringLiteral("INSERT INTO Fszb VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"), &status);
        // A fixed seed, so that every run orders the same scores.
        QRandomGenerator random(42);
        for (int i = 0; i < students; ++i) {
            // Student 3 lands in 第3中学, class 4. With 200000 students, 7919 shares no factor with
            // the count, so the exam numbers are distinct but arrive out of order: 20240000,
            // 20247919, and 20245894 for student 26.
            QVariantList row{QStringLiteral("第%1中学").arg(i % 40), QString::number(i % 25 + 1),
                             QString::number(20240000 + (i * 7919) % students), QStringLiteral("学生%1").arg(i % 9999)};
            // Students 0, 997, 1994 and so on get null in all subjects; the other scores run from
            // 0 to just below full marks.
            for (const Subject &s : subjects)
                row << (i % 997 == 0 ? QVariant() : QVariant(random.bounded(s.full * 2) / 2.0));
            if (Status s = insert.execute(row); !s) {
                std::fprintf(stderr, "%s\n", qPrintable(s.message()));
                return 1;
            }
        }
        (void)tx.commit();
    }
    std::printf("filled %d students in %lld ms\n", students, timer.elapsed());

    // The last entry selects every fortieth student, 5000 of 200000, so it orders a much smaller
    // set.
    const struct
    {
        const char *what;
        ListingSource source;
    } listings[] = {
        {"load (by exam number)", allScoresSource(subjects)},
        {"total ascending", findScoresSource(subjects, "全部", "", "", ScoreOrder::TotalAscending)},
        {"total descending", findScoresSource(subjects, "全部", "", "", ScoreOrder::TotalDescending)},
        {"one school by total", findScoresSource(subjects, "第3中学", "全部", "全部", ScoreOrder::TotalDescending)},
    };
    for (const auto &listing : listings) {
        KeyedRows rows;
        timer.restart();
        const std::clock_t cpu = std::clock();
        std::vector<std::vector<QVariant>> screen;
        Status s = KeyedRows::open(*db, listing.source, &rows);
        if (s)
            s = rows.read(*db, 0, 256, &screen);
        if (!s) {
            std::fprintf(stderr, "%s\n", qPrintable(s.message()));
            return 1;
        }
        std::printf("%-24s %7d rows, first screen %6lld ms (cpu %ld ms)\n", listing.what, rows.rowCount(),
                    timer.elapsed(), long((std::clock() - cpu) * 1000 / CLOCKS_PER_SEC));
    }
    // The peak is the whole process's, filling included, not that of one listing; it prints as -1
    // where /proc/self/status cannot be opened.
    bench::printFooter();
    return 0;
}
