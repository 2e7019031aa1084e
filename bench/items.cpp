// Times the paper analysis (the `items` item) and the import of an item
// sheet over synthetic regions: nine subjects of 25 items each (15 single-
// letter objective items, 10 subjective ones), every student's item scores
// adding up to his subject score, letters kept for the objective items.
//
//   bench_items prepare DIR STUDENTS [--csv]   a data folder (and CSV files
//                                              for bench/items_pandas.py)
//   bench_items run DIR                        the analysis, twice, with the
//                                              peak memory of the process
//   bench_items import STUDENTS [ITEMS]        a STUDENTS × ITEMS item sheet
//                                              (.xlsx) written, then imported
//
// The analysis is timed in a process of its own so that its peak memory is
// not the preparation's.
#include "app/Startup.h"
#include "exchange/Workbook.h"
#include "items/ItemAnalysis.h"
#include "items/ItemScoreImport.h"
#include "items/ItemScoreRows.h"
#include "items/ItemSettings.h"
#include "items/ItemTables.h"
#include "stats/DemoRegion.h"
#include "store/Database.h"
#include "store/RecordSet.h"
#include "store/Session.h"
#include "store/SqlIdentifier.h"
#include "store/Subjects.h"
#include "support/BenchBasics.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

using namespace tessarin;
using namespace tessarin::bench;

namespace {

// The items of a paper lie in this order: positions 0 to 14 are objective, 15 to 24 subjective.
// splitScore and prepare index their arrays by that order, so benchPaper must append the items the
// same way.
constexpr int kObjective = 15, kSubjective = 10;

// Builds a paper worth exactly `full` points: the objective items take 2 points each, 30 together,
// and the subjective ones share the remainder. `full` has to be above 30, since splitScore divides
// by the subjective total.
ItemSettingList benchPaper(int full, std::mt19937 &random)
{
    ItemSettingList items;
    for (int i = 0; i < kObjective; ++i) {
        ItemSetting item;
        item.number = QString::number(i + 1);
        item.fullTenths = 20;
        item.objective = true;
        item.key = QString(QChar(u'A' + int(random() % 4)));
        item.points << QStringLiteral("知识点%1").arg(i % 5 + 1);
        items << item;
    }
    const int rest = full - 2 * kObjective;
    for (int i = 0; i < kSubjective; ++i) {
        ItemSetting item;
        // Two parts to a question: i = 0 and 1 give 16(1) and 16(2), i = 9 gives 20(2), so the
        // numbers carry on from the 15 objective items without a clash.
        item.number = QStringLiteral("%1(%2)").arg(16 + i / 2).arg(i % 2 + 1);
        // The first rest % 10 items take one point more, so that the marks add up to `rest`. With
        // full = 75, rest is 45: five items of 5 points and five of 4, stored as 50 and 40 tenths.
        item.fullTenths = (rest / kSubjective + (i < rest % kSubjective ? 1 : 0)) * 10;
        // Points 3 to 7 here against 1 to 5 above, so that 3, 4 and 5 are tested by both kinds of
        // item.
        item.points << QStringLiteral("知识点%1").arg(i % 5 + 3);
        items << item;
    }
    return items;
}

// Splits a score (tenths) over the items: objective items right or wrong,
// the rest over the subjective items within their 满分.
void splitScore(const ItemSettingList &items, const std::vector<double> &ease, qint32 score, std::mt19937 &random,
                qint32 *tenths, std::string *letters)
{
    // From here on marks are in tenths of a point. The split can only work out if the score lies
    // between 0 and the full mark of the paper.
    int subjectiveFull = 0;
    for (int i = kObjective; i < items.size(); ++i)
        subjectiveFull += items[i].fullTenths;
    std::normal_distribution<double> noise(0, 1.2);
    int full = subjectiveFull + 20 * kObjective;
    // The fewest right answers that leave no more than the subjective items can hold, rounded up,
    // and below it the most that the score can pay for. With 1200 subjective tenths and a score of
    // 1350, low is 8: eight right answers leave 1190, seven would leave 1210.
    const int low = std::max(0, (score - subjectiveFull + 19) / 20);
    const int high = std::min(kObjective, score / 20);
    // The count of right answers follows the score's share of the full mark with some scatter:
    // 1350 of 1500 centres on 13.5. The clamp then keeps the remainder between 0 and the
    // subjective total, which the loops below rely on.
    const int right = std::clamp(int(std::lround(kObjective * double(score) / full + noise(random))), low, high);
    // The easier items are the likelier right ones.
    std::uniform_real_distribution<double> unit(1e-9, 1);
    // A weighted random order: each item draws u and is ranked by u^(1/ease). For the same u =
    // 0.25 an ease of 2 gives 0.5 and an ease of 0.5 gives 0.0625, so easier items tend to the
    // front without being certain of it. The draw starts just above 0.
    std::vector<std::pair<double, int>> order;
    for (int i = 0; i < kObjective; ++i)
        order.push_back({std::pow(unit(random), 1 / ease[size_t(i)]), i});
    // Sorting through reverse iterators puts the largest value first, so the first `right` entries
    // are the items answered correctly.
    std::sort(order.rbegin(), order.rend());
    for (int k = 0; k < kObjective; ++k) {
        const int i = order[size_t(k)].second;
        const QChar key = items[i].key[0];
        if (k < right) {
            tenths[i] = 20;
            letters[i] = std::string(1, char(key.unicode()));
        } else {
            tenths[i] = 0;
            // Steps 1 to 3 letters on from the key, modulo 4, and so cannot land on the key
            // itself: for B the outcomes are C, D and A. About one wrong answer in a hundred is
            // left blank instead.
            const int wrong = (key.unicode() - u'A' + 1 + int(random() % 3)) % 4;
            letters[i] = random() % 100 == 0 ? std::string() : std::string(1, char('A' + wrong));
        }
    }
    // What the subjective items must add up to. If it is not a whole number of points, the
    // leftover is dealt out in half points, otherwise in whole ones.
    int rest = score - 20 * right;
    const int unitTenths = rest % 10 ? 5 : 10;
    for (int i = kObjective; i < items.size(); ++i) {
        // Proportional share, cut down to whole points so that the sum cannot pass `rest`. For
        // rest = 1190 over ten items of 120, the share of 119 becomes 110, and 90 tenths remain
        // for the loop below. The product is taken in 64 bits.
        const qint64 share = qint64(rest) * items[i].fullTenths / subjectiveFull;
        tenths[i] = qint32(share / 10 * 10);
    }
    int given = 0;
    for (int i = kObjective; i < items.size(); ++i)
        given += tenths[i];
    // Deals out what the rounding left, going round the subjective items from a random one and
    // passing over those that are full. It ends because `rest` is at most the subjective total, so
    // some item has room while anything is left. The random start keeps the extra points from
    // gathering on the first items.
    for (int i = kObjective + int(random() % kSubjective); given < rest;
         i = i + 1 < items.size() ? i + 1 : kObjective) {
        const int add = std::min(unitTenths, rest - given);
        if (tenths[i] + add <= items[i].fullTenths) {
            tenths[i] += add;
            given += add;
        }
    }
}

// Fills the folder subject by subject: a paper is made and stored, then the scores already in Fszb
// are split over its items, so item scores and subject scores agree. With `csv` the stored tables
// are then written out as text.
int prepare(const QString &dirPath, int students, bool csv)
{
    QDir().mkpath(dirPath);
    Session session(dirPath);
    check(createDataFile(session), "create data.dat");
    check(session.openConnection(), "open");
    Database &db = session.db();
    DemoRegionOptions options;
    options.schools = students >= 100000 ? 40 : 30;
    options.classesPerSchool = students >= 100000 ? 24 : 20;
    options.students = students;
    check(fillDemoRegion(db, options), "demo region");
    SubjectList subjects;
    check(loadSubjects(db, &subjects), "subjects");
    // A fixed seed, with one generator for all subjects, so the papers and splits draw the same
    // sequence on a repeated run.
    std::mt19937 random(2024);
    for (const Subject &subject : subjects) {
        const ItemSettingList items = benchPaper(subject.full, random);
        check(replaceItemSettings(db, subject.name, items), "settings");
        // Drawn once per subject, from 0.3 to 3.27, and shared by its students, so that an item is
        // hard or easy for the whole region and not just for one student.
        std::vector<double> ease;
        for (int i = 0; i < kObjective; ++i)
            ease.push_back(0.3 + 3.0 * double(random() % 100) / 100);
        // Flat arrays without row markers: one exam number, itemCount marks and 15 choices per
        // student, appended in the same student order. A student must add to all three or to none.
        ItemScoreRows rows;
        rows.itemCount = int(items.size());
        for (int i = 0; i < kObjective; ++i)
            rows.letterItems.push_back(i);
        RecordSet scores;
        check(db.query(QStringLiteral("SELECT 考号, %1 FROM Fszb ORDER BY rowid").arg(quoteIdentifier(subject.name)),
                       {}, &scores),
              "scores");
        std::vector<qint32> tenths(size_t(items.size()));
        std::vector<std::string> letters(kObjective);
        for (int r = 0; r < scores.rowCount(); ++r) {
            // Left out before anything is appended, which keeps the arrays in step.
            if (scores.value(r, 1).isNull() || scores.text(r, 0).isEmpty())
                continue;
            // Points to tenths, 87.5 to 875; rounded because the floating-point product may fall
            // just short of the whole number.
            const qint32 score = qint32(std::lround(scores.value(r, 1).toDouble() * 10));
            // The two buffers are reused from student to student; splitScore sets all their
            // elements, so nothing carries over.
            splitScore(items, ease, score, random, tenths.data(), letters.data());
            rows.examNumbers.push_back(scores.text(r, 0).toStdString());
            for (const qint32 t : tenths) {
                rows.tenths.push_back(t);
                rows.largest = std::max(rows.largest, t);
            }
            // Blank answers are added too, since a choice belongs to its item by position alone.
            for (const std::string &l : letters)
                rows.addChoice(choiceMask(l));
        }
        int letterItems = 0;
        check(storeItemScores(db, subject.name, items, rows, &letterItems), "item scores");
        std::printf("%s: %zu students with items\n", qPrintable(subject.name), rows.examNumbers.size());
    }
    if (!csv)
        return 0;
    // The same data for the pandas counterpart.
    const auto dump = [&](const QString &sql, const QString &file) {
        // Column names first, then one line per row. Values are joined without quoting, which
        // suits data free of commas and line breaks.
        QFile out(QDir(dirPath).filePath(file));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::exit(1);
        QTextStream text(&out);
        Status status;
        Statement stmt = db.prepare(sql, &status);
        check(status, "dump");
        QStringList header;
        for (int c = 0; c < stmt.columnCount(); ++c)
            header << stmt.columnName(c);
        text << header.join(',') << '\n';
        while (stmt.next()) {
            QStringList values;
            for (int c = 0; c < stmt.columnCount(); ++c)
                values << stmt.value(c).toString();
            text << values.join(',') << '\n';
        }
    };
    dump(QStringLiteral("SELECT * FROM Fszb ORDER BY rowid"), QStringLiteral("Fszb.csv"));
    dump(QStringLiteral("SELECT 学校, 班级 FROM Bjxxb ORDER BY rowid"), QStringLiteral("Bjxxb.csv"));
    dump(QStringLiteral("SELECT * FROM Xtszb ORDER BY rowid"), QStringLiteral("Xtszb.csv"));
    // Files are numbered by the subject's position in the list, so scores0.csv and responses0.csv
    // belong to the first subject.
    for (int j = 0; j < subjects.size(); ++j) {
        dump(QStringLiteral("SELECT * FROM %1 ORDER BY rowid")
                 .arg(quoteIdentifier(itemScoreTableName(subjects[j].name))),
             QStringLiteral("scores%1.csv").arg(j));
        dump(
            QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quoteIdentifier(responseTableName(subjects[j].name))),
            QStringLiteral("responses%1.csv").arg(j));
    }
    return 0;
}

// Both rounds work on the same open session, so the second shows the cost once the first has
// warmed things up.
int run(const QString &dirPath)
{
    Session session(dirPath);
    check(session.openConnection(), "open");
    Database &db = session.db();
    SubjectList subjects;
    check(loadSubjects(db, &subjects), "subjects");
    // Peak memory never falls, so the reading before the analysis is the floor against which the
    // final one is compared.
    const double before = peakMegabytes();
    for (int round = 1; round <= 2; ++round) {
        QStringList notices;
        const double seconds = timed([&] { check(computeItems(db, subjects, &notices), "analysis"); });
        std::printf("analysis %d: %.2f s\n", round, seconds);
    }
    std::printf("peak memory: %.0f MB (%.0f MB before the analysis)\n", peakMegabytes(), before);
    return 0;
}

// Generates a region and an item sheet in a temporary folder, times the import as a whole, then
// times reading and storing apart.
int importSheet(int students, int itemCount)
{
    // Declared before the session, so it is destroyed after it: the folder is removed once the
    // session is gone.
    QTemporaryDir dir;
    Session session(dir.path());
    check(createDataFile(session), "create data.dat");
    check(session.openConnection(), "open");
    Database &db = session.db();
    DemoRegionOptions options;
    options.schools = 40;
    options.classesPerSchool = 24;
    options.students = students;
    check(fillDemoRegion(db, options), "demo region");
    SubjectList subjects;
    check(loadSubjects(db, &subjects), "subjects");
    const QString subject = subjects.first().name;
    // The first half of the items, rounded down, is objective with the two-letter key AC; the rest
    // is subjective. The same test, i < itemCount / 2, decides below whether a cell holds letters
    // or a number.
    QList<ItemSettingEntry> entries;
    for (int i = 0; i < itemCount; ++i)
        entries.append({QString::number(i + 1),
                        QStringLiteral("5"),
                        i < itemCount / 2 ? QStringLiteral("客观") : QStringLiteral("主观"),
                        i < itemCount / 2 ? QStringLiteral("AC") : QString(),
                        i < itemCount / 2 ? QStringLiteral("2") : QString(),
                        {}});
    ItemSettingList items;
    check(parseItemSettings(entries, 2, &items), "settings");
    check(replaceItemSettings(db, subject, items), "settings");
    RecordSet numbers;
    check(db.query(QStringLiteral("SELECT 考号 FROM Fszb ORDER BY rowid"), {}, &numbers), "numbers");
    const QString path = QDir(dir.path()).filePath(QStringLiteral("items.xlsx"));
    std::mt19937 random(7);
    // Answers in different shapes for the key AC: exact, partial, lower case with a comma, wrong,
    // blank, and one letter too many. The draw below uses % 7, the length of this array.
    const char *choices[] = {"AC", "A", "C", "a,c", "B", "", "ACD"};
    const double written = timed([&] {
        auto writer = createWorkbookWriter(path, WorkbookFormat::Xlsx);
        check(writer->addSheet(QStringLiteral("小题分")), "sheet");
        check(writer->writeText(0, 0, QStringLiteral("考号")), "cell");
        for (int i = 0; i < itemCount; ++i)
            check(writer->writeText(0, i + 1, QString::number(i + 1)), "cell");
        for (int r = 0; r < numbers.rowCount(); ++r) {
            check(writer->writeText(r + 1, 0, numbers.text(r, 0)), "cell");
            for (int i = 0; i < itemCount; ++i) {
                // Numbers run from 0 to 5 in half points and so stay within the item's full mark
                // of 5.
                const Status s = i < itemCount / 2
                                     ? writer->writeText(r + 1, i + 1, QString::fromLatin1(choices[random() % 7]))
                                     : writer->writeNumber(r + 1, i + 1, double(random() % 11) / 2);
                check(s, "cell");
            }
        }
        check(writer->save(), "save");
    });
    std::printf("sheet of %d × %d written in %.2f s (%.1f MB)\n", int(numbers.rowCount()), itemCount, written,
                double(QFileInfo(path).size()) / 1e6);
    // Already includes generating the region and writing the sheet; the later figure rises only if
    // the import needs more than those did.
    const double before = peakMegabytes();
    ItemScoreCounts counts;
    int progressCalls = 0;
    const double imported = timed([&] {
        check(importItemScores(
                  db, subject, path, {}, [&](int, double) { ++progressCalls; }, &counts),
              "import");
    });
    std::printf("import: %.2f s (%d students, %d objective items with letters, %d progress reports)\n", imported,
                counts.students, counts.letterItems, progressCalls);
    std::printf("peak memory: %.0f MB (%.0f MB before the import)\n", peakMegabytes(), before);
    // Where the time goes: the sheet streamed without looking at its rows,
    // then the same rows checked and stored from memory.
    qint64 cells = 0;
    const double read = timed([&] {
        std::unique_ptr<WorkbookReader> reader;
        check(openWorkbook(path, &reader), "open");
        check(reader->streamSheet(0,
                                  [&](int, const std::vector<Cell> &row) {
                                      cells += qint64(row.size());
                                      return Status::success();
                                  }),
              "read");
    });
    // Loaded outside the stopwatch, and the reader is closed with the block, so the next timing
    // covers only the work on rows in memory.
    SheetData sheet;
    {
        std::unique_ptr<WorkbookReader> reader;
        check(openWorkbook(path, &reader), "open");
        check(reader->readSheet(0, &sheet), "read");
    }
    // Imports the same scores a second time, over those already stored. The counts of the first
    // import have been printed by now.
    const double stored = timed([&] { check(importItemScoreSheet(db, subject, sheet, {}, &counts), "import"); });
    // Separate measurements, not slices of the import above, so the two need not add up to its
    // time.
    std::printf("  of which reading the sheet %.2f s (%lld cells), checking and writing %.2f s\n", read,
                static_cast<long long>(cells), stored);
    return 0;
}

} // namespace

// Exit codes: 0 after a finished command, 1 from a failed check, 2 for wrong arguments.
// args.value(0) gives an empty string when there are no arguments, so a bare call falls through to
// the usage line.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("prepare") && args.size() >= 3)
        return prepare(args[1], args[2].toInt(), args.contains(QStringLiteral("--csv")));
    if (args.value(0) == QLatin1String("run") && args.size() == 2)
        return run(args[1]);
    if (args.value(0) == QLatin1String("import") && args.size() >= 2)
        return importSheet(args[1].toInt(), args.size() > 2 ? args[2].toInt() : 30);
    std::fprintf(stderr, "usage: bench_items prepare DIR STUDENTS [--csv] | run DIR | import STUDENTS [ITEMS]\n");
    return 2;
}
