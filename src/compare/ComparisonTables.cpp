/*
 * Builds and writes the four tables of a comparison between this exam and an earlier one.
 * writeComparisonTables collects the subject ranks of both exams, creates the tables, fills them
 * and finishes the replacement last. Grjtb and Wppb are produced cell by cell by row sources,
 * while Xjtb and Bjtb are first built in memory as lists of values. All four read the same
 * ComparisonInput, whose matching links a student's row in this exam to his row in the earlier
 * one. A missing text, number or rank is written as NULL.
 */
#include "compare/ComparisonTables.h"

#include "compare/StandardScore.h"
#include "stats/ExactDivision.h"
#include "store/Database.h"
#include "store/RowStream.h"
#include "store/SqlIdentifier.h"
#include "store/TableReplacement.h"

#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace tessarin {

namespace {

// Stands between school and class in a group key. Without it, school "1" with class "12" and
// school "11" with class "2" would both become "112".
constexpr char kSeparator = '\x1f';
const QString kTotal = QStringLiteral("总分");

// The columns Xjtb and Bjtb share after their keys.
const QString kGroupValues =
    QStringLiteral("上次平均分 NUMERIC(6,2),本次平均分 NUMERIC(6,2),上次比均率 NUMERIC(6,2),本次比均率 NUMERIC(6,2),"
                   "比均率进退 NUMERIC(6,2),上次排名 integer,本次排名 integer,排名进退 integer,匹配人数 integer,"
                   "进步人数 integer,退步人数 integer,进步率 NUMERIC(5,2)");

void setText(const std::string &text, Cell &cell)
{
    if (text.empty())
        cell.setNull();
    else
        cell.setText(text);
}

void setNumber(double value, Cell &cell)
{
    if (hasValue(value))
        cell.setReal(value);
    else
        cell.setNull();
}

// Ranks count from 1; 0 stands for no rank and becomes NULL.
void setRank(qint32 rank, Cell &cell)
{
    if (rank > 0)
        cell.setInteger(rank);
    else
        cell.setNull();
}

// 上次 − 本次 of two ranks: positive when the rank improved.
qint32 rankChange(qint32 before, qint32 now)
{
    // Rank 12 before and 5 now gives 7; 5 before and 12 now gives -7. A missing rank gives 0, the
    // same as an unchanged one, so callers ask hasRankChange first.
    return before > 0 && now > 0 ? before - now : 0;
}
bool hasRankChange(qint32 before, qint32 now)
{
    return before > 0 && now > 0;
}

// 本次 − 上次 of two two-decimal values, itself exact at two decimals.
double valueChange(double before, double now)
{
    // Subtracting two doubles leaves a tiny error, as 100.3 - 100.1 does; rounding to two decimals
    // brings back 0.2. If either side is missing, so is the change.
    return hasValue(before) && hasValue(now) ? roundHalfAwayFromZero(now - before, 2) : kNoValue;
}

QVariant variant(double value)
{
    return hasValue(value) ? QVariant(value) : QVariant();
}
QVariant rankVariant(qint32 rank)
{
    return rank > 0 ? QVariant(rank) : QVariant();
}
QVariant textVariant(const std::string &text)
{
    return text.empty() ? QVariant() : QVariant(QString::fromStdString(text));
}

// The ranks of every common subject in both exams, per student of each exam.
struct SubjectRankColumns
{
    // The outer index is the position of the common subject, the inner one a student's row in that
    // exam's own table. A matched student is therefore read as current[c][i] and earlier[c][j],
    // with different row numbers.
    std::vector<std::vector<qint32>> current, earlier;
};

SubjectRankColumns subjectRankColumns(const ComparisonInput &in)
{
    SubjectRankColumns columns;
    // currentSubjects and earlierSubjects run in parallel: entry c of both is the same subject,
    // though its index may differ between the exams. The ranks are assigned to students by the
    // same key that the matching used.
    const MatchKey key = in.matching.key;
    for (size_t c = 0; c < in.currentSubjects.size(); ++c) {
        columns.current.push_back(
            subjectRanksByStudent(in.current.subjectRanks[size_t(in.currentSubjects[c])], in.current.students, key));
        columns.earlier.push_back(
            subjectRanksByStudent(in.earlier.subjectRanks[size_t(in.earlierSubjects[c])], in.earlier.students, key));
    }
    return columns;
}

// ---------------------------------------------------------------- Grjtb

class PersonalRows : public RowSource
{
  public:
    // Keeps references to both arguments, which must outlive this object. The 类别 columns follow 15
    // fixed columns and three per common subject, so with 6 subjects they are columns 33 and 34.
    PersonalRows(const ComparisonInput &in, const SubjectRankColumns &ranks)
        : m_in(in)
        , m_ranks(ranks)
        , m_currentScores(totalStandardScores(in.current))
        , m_earlierScores(totalStandardScores(in.earlier))
        , m_categoryColumn(15 + 3 * int(in.currentSubjects.size()))
    {
        const std::vector<qint32> &rank = in.current.students.regionRank;
        const std::vector<int> category = categoryOrder(in.current);
        for (qint64 i = 0; i < in.current.students.size(); ++i) {
            // Students without a partner are left out here; UnmatchedRows lists them. So value()
            // can use earlierOf as an index without testing for a negative one.
            if (in.matching.earlierOf[size_t(i)] >= 0)
                m_order.push_back(i);
        }
        // By 本次片名次 (in a 新高考 exam within each 类别, in their order),
        // empty ranks last, equal ranks in this exam's row order.
        std::stable_sort(m_order.begin(), m_order.end(), [&](qint64 a, qint64 b) {
            const qint32 ra = rank[size_t(a)];
            const qint32 rb = rank[size_t(b)];
            // Compared before the 类别, so that students without a rank come after the ranked ones
            // of all 类别 and not at the end of their own.
            if ((ra > 0) != (rb > 0))
                return ra > 0;
            if (category[size_t(a)] != category[size_t(b)])
                return category[size_t(a)] < category[size_t(b)];
            return ra < rb;
        });
    }

    qint64 rowCount() const override { return qint64(m_order.size()); }

    void value(qint64 row, int column, Cell &cell) const override
    {
        // i is the student's row in this exam and j his row in the earlier one; mixing them up
        // would show another student's values.
        const size_t i = size_t(m_order[size_t(row)]);
        const size_t j = size_t(m_in.matching.earlierOf[i]);
        const StudentTable &now = m_in.current.students;
        const StudentTable &before = m_in.earlier.students;
        // The four identifying columns are answered first, since they are filled even when the
        // totals of the two exams cannot be compared.
        switch (column) {
        case 0:
            return setText(now.school[i], cell);
        case 1:
            return setText(now.cls[i], cell);
        case 2:
            return setText(now.examNumber[i], cell);
        case 3:
            return setText(now.name[i], cell);
        default:
            break;
        }
        // Columns 4 to 14 all rest on the total, so they are NULL together.
        if (column < 15 && !m_in.totalsCompared())
            return cell.setNull();
        // A student ranked within another 类别 last time keeps both totals
        // and ranks, and no 进退 of them.
        const bool change = column < 15 && m_in.totalChangeTaken(i, j);
        switch (column) {
        case 4:
            return setNumber(before.total[j], cell);
        case 5:
            return setNumber(now.total[i], cell);
        case 6:
        case 7:
        case 8:
            // Subtracting the group's first column gives the part: column 6 is 0 (上次), 7 is 1 (本次)
            // and 8 is 2 (进退).
            return rankColumn(before.regionRank[j], now.regionRank[i], column - 6, change, cell);
        case 9:
        case 10:
        case 11:
            return rankColumn(before.schoolRank[j], now.schoolRank[i], column - 9, change, cell);
        case 12:
            return setNumber(m_earlierScores[j], cell);
        case 13:
            return setNumber(m_currentScores[i], cell);
        case 14:
            return setNumber(change ? valueChange(m_earlierScores[j], m_currentScores[i]) : kNoValue, cell);
        default: {
            // Both 类别 columns must be caught before the division below. With 6 subjects, column 33
            // would give (33 - 15) / 3 = 6, one past the last subject.
            if (column == m_categoryColumn)
                return setText(before.category[j], cell);
            if (column == m_categoryColumn + 1)
                return setText(now.category[i], cell);
            // Column 19 gives c = 4 / 3 = 1 and part 4 % 3 = 1: this exam's rank in the second
            // common subject. Subject ranks get their 进退 whatever the 类别.
            const size_t c = size_t(column - 15) / 3;
            return rankColumn(m_ranks.earlier[c][j], m_ranks.current[c][i], (column - 15) % 3, true, cell);
        }
        }
    }

  private:
    // 上次, 本次 or 进退 (part 0, 1, 2) of one rank; no 进退 unless `change`.
    static void rankColumn(qint32 before, qint32 now, int part, bool change, Cell &cell)
    {
        if (part == 0)
            setRank(before, cell);
        else if (part == 1)
            setRank(now, cell);
        else if (change && hasRankChange(before, now))
            cell.setInteger(rankChange(before, now));
        else
            cell.setNull();
    }

    // The standard score of the total, in a 新高考 exam within each 类别 (a
    // student without one has none).
    static std::vector<double> totalStandardScores(const ExamResults &exam)
    {
        if (!exam.gaokao)
            return standardScores(exam.students.total);
        return standardScoresWithin(exam.students.total, exam.students.category);
    }

    // Each student's place of his 类别 in the exam's order (all 0 in a
    // traditional exam); a student without one comes after every 类别.
    static std::vector<int> categoryOrder(const ExamResults &exam)
    {
        std::vector<int> order(size_t(exam.students.size()), 0);
        if (!exam.gaokao)
            return order;
        for (size_t i = 0; i < order.size(); ++i) {
            const auto found = std::find(exam.categories.begin(), exam.categories.end(), exam.students.category[i]);
            order[i] = int(found - exam.categories.begin());
        }
        return order;
    }

    const ComparisonInput &m_in;
    const SubjectRankColumns &m_ranks;
    // Each is indexed by its own exam's rows: m_currentScores by i, m_earlierScores by j.
    std::vector<double> m_currentScores, m_earlierScores;
    int m_categoryColumn;
    // The row of Grjtb to the student's row in this exam.
    std::vector<qint64> m_order;
};

// ---------------------------------------------------------------- Wppb

class UnmatchedRows : public RowSource
{
  public:
    explicit UnmatchedRows(const ComparisonInput &in)
        : m_in(in)
    {
        // This exam's unmatched students come first, then the earlier exam's, both in their row
        // order.
        for (size_t i = 0; i < in.matching.current.size(); ++i) {
            if (in.matching.current[i] != Unmatched::No)
                m_rows.push_back({false, qint64(i)});
        }
        for (size_t j = 0; j < in.matching.earlier.size(); ++j) {
            if (in.matching.earlier[j] != Unmatched::No)
                m_rows.push_back({true, qint64(j)});
        }
    }

    qint64 rowCount() const override { return qint64(m_rows.size()); }

    void value(qint64 row, int column, Cell &cell) const override
    {
        // Static, because value() runs for each cell and would otherwise build the strings each
        // time.
        static const std::string kNow = "本次", kBefore = "上次", kRepeated = "重复", kNoPartner = "无对应";
        const Entry &entry = m_rows[size_t(row)];
        const StudentTable &table = entry.earlier ? m_in.earlier.students : m_in.current.students;
        const size_t i = size_t(entry.index);
        switch (column) {
        case 0:
            return cell.setText(entry.earlier ? kBefore : kNow);
        case 1:
            return setText(table.school[i], cell);
        case 2:
            return setText(table.cls[i], cell);
        case 3:
            return setText(table.examNumber[i], cell);
        case 4:
            return setText(table.name[i], cell);
        default: {
            // Rows marked Unmatched::No were never added, so a reason other than Duplicate is
            // written as 无对应.
            const Unmatched reason = entry.earlier ? m_in.matching.earlier[i] : m_in.matching.current[i];
            return cell.setText(reason == Unmatched::Duplicate ? kRepeated : kNoPartner);
        }
        }
    }

  private:
    struct Entry
    {
        bool earlier;
        // A row of the table that `earlier` selects; without that flag the number means nothing.
        qint64 index;
    };
    const ComparisonInput &m_in;
    std::vector<Entry> m_rows;
};

// ---------------------------------------------------------------- Xjtb, Bjtb

// The measures of Xjtb and Bjtb in their order: the common subjects, the
// total (when the totals compare), and between two 新高考 exams the total of
// each of this exam's 类别.
struct Measures
{
    // The three counts also fix the index ranges. With 6 subjects, a total and 2 类别, measures 0 to
    // 5 are subjects, 6 is the total and 7 and 8 are the 类别, so category(8) is 1.
    explicit Measures(const ComparisonInput &in)
        : subjects(in.currentSubjects.size())
        , total(in.totalsCompared() ? 1 : 0)
        , categories(in.byCategory() ? in.current.categories.size() : 0)
    {
    }
    size_t count() const { return subjects + total + categories; }
    // The test of total matters: without one, index `subjects` is already past the subjects and
    // must not be read as the total.
    bool isTotal(size_t m) const { return total && m == subjects; }
    // The 类别 (index into this exam's categories) of measure m, or -1.
    qsizetype category(size_t m) const { return m >= subjects + total ? qsizetype(m - subjects - total) : -1; }

    size_t subjects, total, categories;
};

// Per school (class) of this exam and per measure: the matched students (of a
// 类别's total, those of the 类别 now), and how many of them rose or fell in
// 片名次.
struct Progress
{
    // One count per measure in each vector. up + down can be less than matched, since unchanged
    // and uncomparable ranks are in neither.
    std::vector<qint64> matched, up, down;
};

std::string groupKey(const std::string &school, const std::string &cls, bool byClass)
{
    return byClass ? school + kSeparator + cls : school;
}

// One pass over this exam's students, adding each matched one to his present school or class. A
// student who changed school since the earlier exam therefore counts for the new one.
std::unordered_map<std::string, Progress> countProgress(const ComparisonInput &in, const SubjectRankColumns &ranks,
                                                        bool byClass)
{
    std::unordered_map<std::string, Progress> groups;
    const Measures measure(in);
    const size_t measures = measure.count();
    const StudentTable &now = in.current.students;
    const StudentTable &before = in.earlier.students;
    for (size_t i = 0; i < size_t(now.size()); ++i) {
        const qint32 j = in.matching.earlierOf[i];
        if (j < 0)
            continue;
        Progress &p = groups[groupKey(now.school[i], now.cls[i], byClass)];
        // A group just created by operator[] has empty vectors; they get one zero per measure
        // before the first count.
        if (p.up.empty()) {
            p.matched.assign(measures, 0);
            p.up.assign(measures, 0);
            p.down.assign(measures, 0);
        }
        for (size_t c = 0; c < measures; ++c) {
            const qsizetype category = measure.category(c);
            if (category >= 0 && now.category[i] != in.current.categories[size_t(category)])
                continue;
            // Counted before the ranks are looked at, so 进步率 divides by all matched students of
            // the measure, including those whose ranks cannot be compared.
            ++p.matched[c];
            const bool total = category >= 0 || measure.isTotal(c);
            if (total && !in.totalChangeTaken(i, size_t(j)))
                continue;
            // For a subject, c is also its position in the rank columns, because the subjects are
            // the first measures. The total and the totals of the 类别 both use 片名次.
            const qint32 r0 = total ? before.regionRank[size_t(j)] : ranks.earlier[c][size_t(j)];
            const qint32 r1 = total ? now.regionRank[i] : ranks.current[c][i];
            if (!hasRankChange(r0, r1))
                continue;
            // A smaller rank is better, so going down in number counts as a rise; an equal rank
            // counts as neither.
            if (r0 > r1)
                ++p.up[c];
            else if (r0 < r1)
                ++p.down[c];
        }
    }
    return groups;
}

// The earlier exam's only row of each school (class); a repeated one matches nothing.
std::unordered_map<std::string, const GroupAverage *> indexGroups(const std::vector<GroupAverage> &rows, bool byClass)
{
    std::unordered_map<std::string, const GroupAverage *> index;
    for (const GroupAverage &row : rows) {
        // A repeated key keeps its entry but loses its row, so a third row of that key still finds
        // the entry and stays without one. The pointers lead into `rows`, which must outlive the
        // map.
        auto [it, inserted] = index.try_emplace(groupKey(row.school, row.cls, byClass), &row);
        if (!inserted)
            it->second = nullptr;
    }
    return index;
}

// The rows of Xjtb (byClass false) or Bjtb, each as its values in column order.
std::vector<QVariantList> groupChangeRows(const ComparisonInput &in, const SubjectRankColumns &ranks, bool byClass)
{
    const std::unordered_map<std::string, Progress> progress = countProgress(in, ranks, byClass);
    std::vector<QVariantList> rows;
    // Without comparable totals only the subjects have rows.
    const Measures measure(in);
    const std::vector<GroupAverage> none;
    for (size_t c = 0; c < measure.count(); ++c) {
        const qsizetype category = measure.category(c);
        QString subject;
        // Starts as the empty list, so a 类别 the earlier exam did not have still gets its rows,
        // with the earlier side empty.
        const std::vector<GroupAverage> *currentRows = nullptr, *earlierRowList = &none;
        double regionNow = kNoValue, regionBefore = kNoValue;
        if (category >= 0) {
            // A 类别's total: its schools' and classes' rows of Lbtjb in both exams.
            const std::string &name = in.current.categories[size_t(category)];
            subject = QString::fromStdString(name) + kTotal;
            const ExamResults::CategoryAverages &now = in.current.categoryAverages[size_t(category)];
            currentRows = byClass ? &now.classes : &now.schools;
            regionNow = now.regionAverage;
            // Found by name, because the same 类别 may stand at another place in the earlier exam's
            // list.
            const auto earlier = std::find(in.earlier.categories.begin(), in.earlier.categories.end(), name);
            if (earlier != in.earlier.categories.end()) {
                const ExamResults::CategoryAverages &before =
                    in.earlier.categoryAverages[size_t(earlier - in.earlier.categories.begin())];
                earlierRowList = byClass ? &before.classes : &before.schools;
                regionBefore = before.regionAverage;
            }
        } else {
            const bool total = measure.isTotal(c);
            // The same measure can have a different index in each exam, for a subject as for the
            // total, so the two are looked up separately.
            const size_t now = size_t(total ? in.current.totalIndex() : in.currentSubjects[c]);
            const size_t before = size_t(total ? in.earlier.totalIndex() : in.earlierSubjects[c]);
            subject = total ? kTotal : in.current.subjects[qsizetype(now)].name;
            currentRows = byClass ? &in.current.classes[now] : &in.current.schools[now];
            earlierRowList = byClass ? &in.earlier.classes[before] : &in.earlier.schools[before];
            regionNow = in.current.regionAverage[now];
            regionBefore = in.earlier.regionAverage[before];
        }
        const auto earlierRows = indexGroups(*earlierRowList, byClass);
        // The rows follow this exam's list; a school or class found only in the earlier exam gets
        // none.
        for (const GroupAverage &row : *currentRows) {
            const std::string key = groupKey(row.school, row.cls, byClass);
            const auto found = earlierRows.find(key);
            // Null both for a group the earlier exam lacks and for one it holds more than once;
            // either way the earlier average, ratio and rank stay empty.
            const GroupAverage *old = found == earlierRows.end() ? nullptr : found->second;
            const double averageBefore = old ? old->average : kNoValue;
            const qint32 rankBefore = old ? old->rank : 0;
            const double ratioBefore = ratioToRegion(averageBefore, regionBefore);
            const double ratioNow = ratioToRegion(row.average, regionNow);
            const auto p = progress.find(key);
            // A group without matched students has no entry in progress. Its counts are written as
            // 0 and its 进步率 as NULL, which also avoids dividing by 0.
            const qint64 matched = p == progress.end() ? 0 : p->second.matched[c];
            const qint64 up = p == progress.end() ? 0 : p->second.up[c];
            const qint64 down = p == progress.end() ? 0 : p->second.down[c];

            // Values are bound by position, so their order must be that of schoolChangeLayout or
            // classChangeLayout: the keys, the subject, then the columns of kGroupValues.
            QVariantList values{textVariant(row.school)};
            if (byClass)
                values << textVariant(row.cls) << textVariant(row.teacher);
            // 进步率 is worked out in whole hundredths before it becomes a double: 1 riser of 3
            // matched gives 100 / 3 at two decimals, 3333, and then 33.33. The count is widened
            // before it is multiplied by 100.
            values << subject << variant(averageBefore) << variant(row.average) << variant(ratioBefore)
                   << variant(ratioNow) << variant(valueChange(ratioBefore, ratioNow)) << rankVariant(rankBefore)
                   << rankVariant(row.rank)
                   << (hasRankChange(rankBefore, row.rank) ? QVariant(rankChange(rankBefore, row.rank)) : QVariant())
                   << matched << up << down
                   << (matched > 0 ? QVariant(double(scaledQuotient(WideInt(up) * 100, matched, 2)) / 100.0)
                                   : QVariant());
            rows.push_back(values);
        }
    }
    return rows;
}

Status insertVariantRows(Database &db, const TableLayout &layout, const std::vector<QVariantList> &rows)
{
    const QStringList columns = layout.columnNames();
    // One marker per column, so each row must hold exactly as many values as the layout has
    // columns. The statement is prepared once and executed again for each row.
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quoteIdentifier(layout.name), quoteIdentifiers(columns).join(QLatin1Char(',')),
                                 QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    Status status;
    Statement insert = db.prepare(sql, &status);
    if (!status)
        return status;
    for (const QVariantList &row : rows) {
        if (Status s = insert.execute(row); !s)
            return s;
    }
    return Status::success();
}

// Whether every value Grjtb takes from this exam's student rows meets its
// column's check, so that the engine need not check 120 000 rows one value at
// a time: the texts within their widths and the totals at one decimal (ranks
// are whole numbers and standard scores are rounded to two decimals as written).
RowChecks personalChecks(const TableLayout &layout, const StudentTable &students, const StudentTable &earlier)
{
    // The column numbers are those PersonalRows::value() uses for the same texts; changing the
    // column order there means changing it here.
    std::vector<std::pair<int, const std::vector<std::string> *>> texts{
        {0, &students.school}, {1, &students.cls}, {2, &students.examNumber}, {3, &students.name}};
    // A layout with 类别 ends in 上次类别 and 本次类别, so the last two columns take the earlier and this
    // exam's texts, in that order.
    if (layout.columns.back().name == QStringLiteral("本次类别")) {
        texts.push_back({int(layout.columns.size()) - 2, &earlier.category});
        texts.push_back({int(layout.columns.size()) - 1, &students.category});
    }
    for (const auto &[c, column] : texts) {
        const ColumnCheck check = columnCheck(layout.columns[c]);
        // Goes over all students, also those who are not in Grjtb. A long text of an unmatched
        // student can thus cost the shortcut, but it cannot let a bad value through.
        for (const std::string &text : *column) {
            // Finding a text that is too long is not an error here; it only leaves the checking to
            // the engine.
            if (check.kind == ColumnCheck::MaxLength && sqlTextLength(text) > check.limit)
                return RowChecks::ByEngine;
        }
    }
    for (const StudentTable *table : {&students, &earlier}) {
        for (const double total : table->total) {
            // 512.5 becomes 5125 / 10 = 512.5 and passes. 512.25 becomes 5123 / 10 = 512.3, which
            // differs, so the engine has to check.
            if (hasValue(total) && std::round(total * 10) / 10 != total)
                return RowChecks::ByEngine;
        }
    }
    return RowChecks::Proven;
}

QStringList quotedNames(const TableLayout &layout)
{
    return quoteIdentifiers(layout.columnNames());
}

} // namespace

QStringList comparisonTableNames()
{
    return {personalChangeTable(), schoolChangeTable(), classChangeTable(), unmatchedTable()};
}

// The order 上次, 本次, 进退 is the part 0, 1, 2 that PersonalRows takes from (column - 15) % 3.
QStringList subjectChangeColumns(const QString &subject)
{
    return {subject + QStringLiteral("上次名次"), subject + QStringLiteral("本次名次"),
            subject + QStringLiteral("进退")};
}

TableLayout personalChangeLayout(const QStringList &commonSubjects, bool categories)
{
    // These 15 columns are known by number in PersonalRows and personalChecks, so adding or moving
    // one here means changing both.
    TableLayout layout = TableLayout::parse(
        personalChangeTable(),
        QStringLiteral("学校 varchar(10),班级 varchar(5),考号 varchar(10),姓名 varchar(6),"
                       "上次总分 NUMERIC(5,1),本次总分 NUMERIC(5,1),上次片名次 integer,本次片名次 integer,"
                       "片名次进退 integer,上次校名次 integer,本次校名次 integer,校名次进退 integer,"
                       "上次标准分 NUMERIC(5,2),本次标准分 NUMERIC(5,2),标准分进退 NUMERIC(5,2)"));
    // The subjects must come in the order of ComparisonInput::currentSubjects, since value() finds
    // a subject's ranks by its position.
    for (const QString &subject : commonSubjects) {
        for (const QString &column : subjectChangeColumns(subject))
            layout.columns.append({column, QStringLiteral("integer")});
    }
    if (categories) {
        layout.columns.append({QStringLiteral("上次类别"), QStringLiteral("varchar(10)")});
        layout.columns.append({QStringLiteral("本次类别"), QStringLiteral("varchar(10)")});
    }
    return layout;
}

// i is a row of this exam and j one of the earlier exam. Without 类别 on both sides to compare,
// comparable totals are enough. Otherwise the student must have the same, non-empty 类别 in both
// exams, because his ranks were taken within it.
bool ComparisonInput::totalChangeTaken(size_t i, size_t j) const
{
    if (!totalsCompared())
        return false;
    return !byCategory() ||
           (!current.students.category[i].empty() && current.students.category[i] == earlier.students.category[j]);
}

TableLayout schoolChangeLayout()
{
    return TableLayout::parse(schoolChangeTable(), QStringLiteral("学校 varchar(10),科目 varchar(10),") + kGroupValues);
}

TableLayout classChangeLayout()
{
    return TableLayout::parse(classChangeTable(),
                              QStringLiteral("学校 varchar(10),班级 varchar(10),教师 varchar(10),科目 varchar(10),") +
                                  kGroupValues);
}

TableLayout unmatchedLayout()
{
    // UnmatchedRows::value() fills these columns by number: 考试 is 0 and 原因 is 5.
    return TableLayout::parse(unmatchedTable(), QStringLiteral("考试 varchar(2),学校 varchar(10),班级 varchar(5),"
                                                               "考号 varchar(10),姓名 varchar(6),原因 varchar(3)"));
}

Status writeComparisonTables(Database &db, const ComparisonInput &in)
{
    QStringList common;
    for (const qsizetype j : in.currentSubjects)
        common << in.current.subjects[j].name;
    // Worked out once and shared by Grjtb, Xjtb and Bjtb; PersonalRows keeps a reference to it.
    const SubjectRankColumns ranks = subjectRankColumns(in);
    const TableLayout personal = personalChangeLayout(common, in.byCategory());
    const TableLayout schools = schoolChangeLayout();
    const TableLayout classes = classChangeLayout();
    const TableLayout unmatched = unmatchedLayout();

    // The four tables are created before the first row is written, and finish() is called only
    // after all of them are filled. A failure on the way returns without reaching it.
    TableReplacement replacement(db);
    for (const TableLayout *layout : {&personal, &schools, &classes, &unmatched}) {
        if (Status s = replacement.create(*layout); !s)
            return Status::failure(QStringLiteral("建立表 %1 失败：%2").arg(layout->name, s.message()));
    }
    auto failed = [](const TableLayout &layout, const Status &s) {
        return Status::failure(QStringLiteral("写入表 %1 失败：%2").arg(layout.name, s.message()));
    };
    // The row source is a temporary that lives until insertRows returns, long enough for the
    // references it holds. personalChecks looks through the students first, so that the engine's
    // checks can be left out when the values are proven to fit.
    if (Status s = insertRows(db, quoteIdentifier(personal.name), quotedNames(personal), PersonalRows(in, ranks),
                              personalChecks(personal, in.current.students, in.earlier.students));
        !s)
        return failed(personal, s);
    if (Status s = insertVariantRows(db, schools, groupChangeRows(in, ranks, false)); !s)
        return failed(schools, s);
    if (Status s = insertVariantRows(db, classes, groupChangeRows(in, ranks, true)); !s)
        return failed(classes, s);
    if (Status s = insertRows(db, quoteIdentifier(unmatched.name), quotedNames(unmatched), UnmatchedRows(in)); !s)
        return failed(unmatched, s);
    return replacement.finish();
}

} // namespace tessarin
