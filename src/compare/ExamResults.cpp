/*
 * Loads one exam's stored results into an ExamResults: its subjects, its students with totals and
 * ranks, each subject's ranking rows, and the averages of schools, classes and region.
 * readExamResults runs the readers in a fixed order, because later ones build on earlier ones: the
 * subject list sizes the per-subject vectors, ranking rows are compared with the student table,
 * and the category averages need the 类别 list and the total's class rows. The tables are read
 * through readRows, where a missing table simply gives no rows. ratioToRegion stands apart from
 * the loading and works on two averages in whole hundredths.
 */
#include "compare/ExamResults.h"

#include "gaokao/GaokaoSettings.h"
#include "stats/ExactDivision.h"
#include "store/Database.h"
#include "store/RowStream.h"
#include "store/SqlIdentifier.h"
#include "store/SubjectSchema.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

namespace tessarin {

namespace {

// Reads every row of "SELECT <columns> FROM <table> ORDER BY rowid" as the
// engine reads it, the row's values handed over together (a value at a time
// would take the connection's lock for each); a table that is not there reads
// as no rows.
Status readRows(Database &db, const QString &table, const QString &columns,
                const std::function<void(const RowValues &)> &take)
{
    // Success here lets an exam that lacks one of the optional tables still load, with the
    // caller's vectors left empty. A table that a caller cannot do without has to be checked
    // beforehand, as readExamResults does for Zfmcb.
    if (!db.tableExists(table))
        return Status::success();
    // Only the table name is quoted here. `columns` enters the SQL as given, so a caller must
    // quote a name that is not a literal, as readSubjectRanks does for the subject.
    const Status s = forEachRow(db, columns, QStringLiteral("FROM %1 ORDER BY rowid").arg(quoteIdentifier(table)),
                                [&](const RowValues &row) {
                                    take(row);
                                    // `take` returns nothing and so cannot stop the read; a
                                    // failure seen below comes from forEachRow itself.
                                    return Status::success();
                                });
    if (!s)
        return Status::failure(QStringLiteral("读取表 %1 失败：%2").arg(table, s.message()));
    return Status::success();
}

// Copies the bytes into a string of its own, since the results are kept long after the row has
// been handed over.
std::string text(const RowValues &row, int column)
{
    return std::string(row.utf8(column));
}

// An empty score has to stay apart from a real 0, so NULL becomes kNoValue. Test the result with
// hasValue: NaN compares unequal even to itself.
double number(const RowValues &row, int column)
{
    return row.isNull(column) ? kNoValue : row.real(column);
}

// The value is read as a real and cut to an integer, so a rank stored as 3.0 gives 3.
qint32 rank(const RowValues &row, int column)
{
    return row.isNull(column) ? 0 : qint32(row.real(column));
}

// Pushes to all four text vectors together, which keeps them equally long: StudentTable::size()
// looks at `school` alone, and the others are read at the same index.
void appendKeys(StudentTable &table, std::string school, std::string cls, std::string examNumber, std::string name)
{
    table.school.push_back(std::move(school));
    table.cls.push_back(std::move(cls));
    table.examNumber.push_back(std::move(examNumber));
    table.name.push_back(std::move(name));
}

// Compares the bytes in place without building strings. The row must have been selected with 学校,
// 班级, 考号, 姓名 as its first four columns, and `i` must be below students.size().
bool sameKeys(const StudentTable &students, qint64 i, const RowValues &row)
{
    const size_t at = size_t(i);
    return row.utf8(0) == students.school[at] && row.utf8(1) == students.cls[at] &&
           row.utf8(2) == students.examNumber[at] && row.utf8(3) == students.name[at];
}

// The row order of Zfmcb becomes the student index that the ranking tables are compared with, so
// `out` must not be sorted or filtered before they are read.
Status readStudents(Database &db, StudentTable *out)
{
    return readRows(db, QStringLiteral("Zfmcb"), QStringLiteral("学校, 班级, 考号, 姓名, 总分, 校名次, 片名次"),
                    [&](const RowValues &row) {
                        appendKeys(*out, text(row, 0), text(row, 1), text(row, 2), text(row, 3));
                        out->total.push_back(number(row, 4));
                        out->schoolRank.push_back(rank(row, 5));
                        out->regionRank.push_back(rank(row, 6));
                    });
}

// A ranking table is read against the student table: while its rows carry the
// students' texts in the same order, only the ranks are kept.
Status readSubjectRanks(Database &db, const QString &subject, const StudentTable &students, SubjectScores scores,
                        SubjectRanks *out)
{
    const QString table = subjectRankingTableName(subject);
    if (db.tableExists(table)) {
        const QStringList columns = db.columnNames(table);
        // A table that lacks either column is treated like a missing one: `aligned` stays false
        // and the vectors stay empty.
        out->exists = columns.contains(QStringLiteral("片名次")) && columns.contains(subject);
    }
    if (!out->exists)
        return Status::success();
    // Can fall to false only once; from then on the key texts of each row are stored.
    bool aligned = true;
    Status s =
        readRows(db, table,
                 QStringLiteral("学校, 班级, 考号, 姓名, 片名次%1")
                     .arg(scores == SubjectScores::Read ? QStringLiteral(", ") + quoteIdentifier(subject) : QString()),
                 [&](const RowValues &row) {
                     // Each row pushes one rank, so the number of ranks taken so far is this row's
                     // index.
                     const qint64 i = qint64(out->regionRank.size());
                     // The first row that differs, or that lies past the last student, ends the
                     // alignment. The rows before it equalled the students' texts, so their keys
                     // are filled in from the student table: if row 3 is the first mismatch, rows
                     // 0 to 2 are copied from there, and row 3 onwards from the rows themselves.
                     // Without this, `keys` and `regionRank` would no longer share an index.
                     if (aligned && (i >= students.size() || !sameKeys(students, i, row))) {
                         aligned = false;
                         for (qint64 k = 0; k < i; ++k)
                             appendKeys(out->keys, students.school[size_t(k)], students.cls[size_t(k)],
                                        students.examNumber[size_t(k)], students.name[size_t(k)]);
                     }
                     if (!aligned)
                         appendKeys(out->keys, text(row, 0), text(row, 1), text(row, 2), text(row, 3));
                     out->regionRank.push_back(rank(row, 4));
                     if (scores == SubjectScores::Read)
                         out->score.push_back(number(row, 5));
                 });
    const qint64 read = qint64(out->regionRank.size());
    // All rows matched but the table is shorter, say 48 rows for 50 students. That is not row for
    // row either, so the 48 keys are filled in now and the rows have to be found by key.
    if (aligned && read != students.size()) {
        for (qint64 k = 0; k < read; ++k)
            appendKeys(out->keys, students.school[size_t(k)], students.cls[size_t(k)], students.examNumber[size_t(k)],
                       students.name[size_t(k)]);
        aligned = false;
    }
    out->aligned = aligned;
    return s;
}

// A result of -1 tells the caller to drop the row, since a subject outside the exam's list has no
// slot in the vectors.
qsizetype subjectIndex(const SubjectList &subjects, std::string_view name)
{
    const QString wanted = QString::fromUtf8(name.data(), qsizetype(name.size()));
    for (qsizetype j = 0; j < subjects.size(); ++j) {
        if (subjects[j].name == wanted)
            return j;
    }
    return -1;
}

// Each read runs only if those before it succeeded, so the first failure is the one returned.
Status readGroups(Database &db, ExamResults *out)
{
    // One slot more than there are subjects: with 9 subjects the vectors have 10 entries, and
    // totalIndex() is 9, the last of them.
    const qsizetype count = out->subjects.size() + 1;
    out->schools.assign(size_t(count), {});
    out->classes.assign(size_t(count), {});
    out->regionAverage.assign(size_t(count), kNoValue);
    const qsizetype total = out->totalIndex();
    Status s = readRows(db, QStringLiteral("Xllyfb"), QStringLiteral("学校, 科目, 平均分, 平均分排名"),
                        [&](const RowValues &row) {
                            const qsizetype j = subjectIndex(out->subjects, row.utf8(1));
                            if (j >= 0)
                                out->schools[size_t(j)].push_back({text(row, 0), {}, {}, number(row, 2), rank(row, 3)});
                        });
    if (s)
        s = readRows(db, QStringLiteral("Xzfsjfb"), QStringLiteral("学校, 总分平均分, 平均分排名"),
                     [&](const RowValues &row) {
                         out->schools[size_t(total)].push_back({text(row, 0), {}, {}, number(row, 1), rank(row, 2)});
                     });
    // The select gives 任课教师 before 班级 while GroupAverage takes cls before teacher, hence column 3
    // ahead of column 2 in the initialiser.
    if (s)
        s = readRows(db, QStringLiteral("Bllyfb"), QStringLiteral("学校, 科目, 任课教师, 班级, 平均分, 平均分排名"),
                     [&](const RowValues &row) {
                         const qsizetype j = subjectIndex(out->subjects, row.utf8(1));
                         if (j >= 0)
                             out->classes[size_t(j)].push_back(
                                 {text(row, 0), text(row, 3), text(row, 2), number(row, 4), rank(row, 5)});
                     });
    // `teacher` holds the 班主任 in these rows, and readCategoryAverages later takes its head
    // teachers from them.
    if (s)
        s = readRows(db, QStringLiteral("Bzfsjfb"), QStringLiteral("学校, 班级, 班主任, 总分平均分, 平均分排名"),
                     [&](const RowValues &row) {
                         out->classes[size_t(total)].push_back(
                             {text(row, 0), text(row, 1), text(row, 2), number(row, 3), rank(row, 4)});
                     });
    if (s) {
        // The region's average total: the sum of its subject averages, which
        // divide by the same head count.
        double sum = 0;
        // Tells a region without averages, which keeps kNoValue, from one whose averages add up to
        // 0.
        bool any = false;
        s = readRows(db, QStringLiteral("Pllyfb"), QStringLiteral("科目, 平均分"), [&](const RowValues &row) {
            const double average = number(row, 1);
            // A single NaN added to the sum would turn the whole total into NaN.
            if (!hasValue(average))
                return;
            // Added before the subject is looked up, so the average of a subject outside the list
            // still counts towards the total.
            sum += average;
            any = true;
            const qsizetype j = subjectIndex(out->subjects, row.utf8(0));
            if (j >= 0)
                out->regionAverage[size_t(j)] = average;
        });
        if (any)
            out->regionAverage[size_t(total)] = sum;
    }
    return s;
}

// The column is checked first because the query would fail on a table without 片名次. EXISTS needs
// only one non-empty rank, and a failed query counts as no ranks.
bool hasRankedTotals(Database &db, const QString &table)
{
    if (!db.tableExists(table) || !db.columnNames(table).contains(QStringLiteral("片名次")))
        return false;
    RecordSet rows;
    return db.query(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE 片名次 IS NOT NULL)").arg(table), {},
                    &rows) &&
           !rows.isEmpty() && rows.value(0, 0).toInt() == 1;
}

// A 新高考 exam's totals and ranks are those of Xkcjb, found by 考号: a
// student without a 选科 row keeps Zfmcb's total and has neither rank nor
// 类别. Reading Xkcjb rather than Zfmcb's own columns also serves an exam
// archived before Zfmcb carried them.
Status readGaokaoTotals(Database &db, ExamResults *out)
{
    struct Row
    {
        std::string category;
        double total;
        qint32 schoolRank, regionRank;
    };
    // Keyed by 考号, so each student takes one lookup whatever the order of Xkcjb's rows.
    std::unordered_map<std::string, Row> byNumber;
    Status s = readRows(
        db, QStringLiteral("Xkcjb"), QStringLiteral("考号, 类别, 总分, 校名次, 片名次"), [&](const RowValues &row) {
            std::string category = text(row, 1);
            // The categories are collected in order of first appearance, and their positions later
            // index categoryAverages. The copy is stored here before `category` is moved into the
            // map.
            if (!category.empty() &&
                std::find(out->categories.begin(), out->categories.end(), category) == out->categories.end())
                out->categories.push_back(category);
            // try_emplace keeps the first row when a 考号 occurs twice.
            byNumber.try_emplace(text(row, 0), Row{std::move(category), number(row, 2), rank(row, 3), rank(row, 4)});
        });
    if (!s)
        return s;
    StudentTable &students = out->students;
    // Sized for all students up front: those without a row are skipped below and still need an
    // empty entry at their index.
    students.category.assign(size_t(students.size()), {});
    for (size_t i = 0; i < size_t(students.size()); ++i) {
        const auto found = byNumber.find(students.examNumber[i]);
        if (found == byNumber.end()) {
            // Clears what was read from Zfmcb, as such a rank would otherwise stand among ranks
            // taken within a 类别.
            students.schoolRank[i] = 0;
            students.regionRank[i] = 0;
            continue;
        }
        students.category[i] = found->second.category;
        students.total[i] = found->second.total;
        students.schoolRank[i] = found->second.schoolRank;
        students.regionRank[i] = found->second.regionRank;
    }
    return Status::success();
}

// Lbtjb's rows by 类别: the region's (学校 全片), the schools' (no 班级) and
// the classes'.
Status readCategoryAverages(Database &db, ExamResults *out)
{
    out->categoryAverages.assign(out->categories.size(), {});
    std::unordered_map<std::string, std::string> headTeacher;
    // The Lbtjb select has no teacher, so it is looked up by school and class. The 0x1f between
    // them keeps pairs apart that would otherwise run together, such as 一中1 with 2 and 一中 with 12.
    for (const GroupAverage &row : out->classes[size_t(out->totalIndex())])
        headTeacher.try_emplace(row.school + '\x1f' + row.cls, row.teacher);
    return readRows(
        db, QStringLiteral("Lbtjb"), QStringLiteral("类别, 学校, 班级, 平均分, 名次"), [&](const RowValues &row) {
            // A 类别 that was not collected from Xkcjb has no slot, and its rows are dropped.
            const auto found = std::find(out->categories.begin(), out->categories.end(), row.utf8(0));
            if (found == out->categories.end())
                return;
            ExamResults::CategoryAverages &c = out->categoryAverages[size_t(found - out->categories.begin())];
            std::string school = text(row, 1), cls = text(row, 2);
            // This test has to come first: the region's row has an empty 班级 too and would
            // otherwise be taken for a school named 全片.
            if (cls.empty() && school == "全片") {
                c.regionAverage = number(row, 3);
            } else if (cls.empty()) {
                c.schools.push_back({std::move(school), {}, {}, number(row, 3), rank(row, 4)});
            } else {
                // Looked up before `school` and `cls` are moved away. A class without a total row
                // gets an empty teacher.
                const auto teacher = headTeacher.find(school + '\x1f' + cls);
                std::string head = teacher == headTeacher.end() ? std::string() : teacher->second;
                c.classes.push_back({std::move(school), std::move(cls), std::move(head), number(row, 3), rank(row, 4)});
            }
        });
}

// The mean 新高考 总分 of the students who have one, two decimals: the sum of
// the subject averages is no total when the subjects have different takers.
double meanGaokaoTotal(const StudentTable &students)
{
    // Whole tenths keep the sum exact. Totals of 600.5 and 601 give 12015 tenths for 2 students,
    // and 12015 / 20 is 600.75.
    qint64 tenths = 0, count = 0;
    for (size_t i = 0; i < size_t(students.size()); ++i) {
        // A student without a 类别 still carries Zfmcb's total, which must not enter this mean.
        // `category` is sized by readGaokaoTotals, so that has to run first.
        if (students.category[i].empty() || !hasValue(students.total[i]))
            continue;
        tenths += std::llround(students.total[i] * 10);
        ++count;
    }
    return count == 0 ? kNoValue : double(scaledQuotient(WideInt(tenths), WideInt(count) * 10, 2)) / 100.0;
}

} // namespace

double ratioToRegion(double value, double regionAverage)
{
    if (!hasValue(value) || !hasValue(regionAverage))
        return kNoValue;
    // Both are stored values of at most two decimals (a sum of them at most):
    // taken as whole hundredths, the quotient is exact, and 50.01 against
    // 40.00 is 125.03, which the binary quotient (125.02499…) would not give.
    qint64 numerator = std::llround(value * 100);
    qint64 denominator = std::llround(regionAverage * 100);
    // Tested after rounding, so an average of less than half a hundredth counts as 0 as well.
    if (denominator == 0)
        return kNoValue;
    // Changing both signs leaves the quotient as it is and makes the divisor positive.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    // 80 against 64 becomes 8000 × 100 / 6400 = 125; with two decimals asked for, the quotient
    // arrives as 12500, and the last division gives 125.00.
    return double(scaledQuotient(WideInt(numerator) * 100, denominator, 2)) / 100.0;
}

QString missingRanksMessage(const QString &which)
{
    return which + QStringLiteral("考试还没有统计个人总分和排名！");
}

QString missingGaokaoRanksMessage(const QString &which)
{
    return which +
           QStringLiteral("考试是新高考考试，还没有统计新高考总分和类别排名（分析项目“新高考赋分与类别排名”）！");
}

// `out` is reset first and then filled step by step, so after a failure it may hold only part of
// an exam.
Status readExamResults(Database &db, const QString &which, ExamResults *out, SubjectScores scores)
{
    *out = ExamResults();
    if (Status s = loadSubjects(db, &out->subjects); !s)
        return s;
    out->gaokao = isGaokaoExam(db);
    // A 新高考 exam needs Zfmcb for its list of students, not for ranks, so only the table's presence
    // is asked for; its ranks are checked in Xkcjb next.
    if (!db.tableExists(QStringLiteral("Zfmcb")) || (!out->gaokao && !hasRankedTotals(db, QStringLiteral("Zfmcb"))))
        return Status::failure(missingRanksMessage(which));
    if (out->gaokao && !hasRankedTotals(db, QStringLiteral("Xkcjb")))
        return Status::failure(missingGaokaoRanksMessage(which));
    if (Status s = readStudents(db, &out->students); !s)
        return s;
    // Replaces totals and ranks in place and leaves the key texts alone, so the ranking tables can
    // still be compared with the students below.
    if (out->gaokao) {
        if (Status s = readGaokaoTotals(db, out); !s)
            return s;
    }
    out->subjectRanks.resize(size_t(out->subjects.size()));
    for (qsizetype j = 0; j < out->subjects.size(); ++j) {
        if (Status s =
                readSubjectRanks(db, out->subjects[j].name, out->students, scores, &out->subjectRanks[size_t(j)]);
            !s)
            return s;
    }
    if (Status s = readGroups(db, out); !s)
        return s;
    if (out->gaokao) {
        // Has to follow readGroups, which resets regionAverage and puts the sum of the subject
        // averages into this slot.
        out->regionAverage[size_t(out->totalIndex())] = meanGaokaoTotal(out->students);
        return readCategoryAverages(db, out);
    }
    return Status::success();
}

} // namespace tessarin
