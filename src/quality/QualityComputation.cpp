#include "quality/QualityComputation.h"

#include "quality/GaokaoBasis.h"
#include "quality/QualitySettings.h"
#include "quality/QualityTables.h"
#include "stats/ExactDivision.h"
#include "stats/ExamImage.h"
#include "stats/ScopeRanks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace tessarin {

namespace {

using Wide = WideInt;

// num / den in hundredths, halves away from zero, in whole numbers: the value
// people see is the exact quotient rounded, as the rate tables round.
std::optional<qint64> rounded(Wide num, Wide den)
{
    if (den == 0)
        return std::nullopt;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return qint64(scaledQuotient(num, den, 2));
}

// A text of the image; a missing one (-1) is NULL.
std::string_view textOf(const ExamImage &image, int id)
{
    return id < 0 ? std::string_view() : image.text(id);
}

// The units a row belongs to in one scope: the region (one unit), the schools
// or the classes, listed in the order of their names.
struct Scope
{
    std::vector<int> unitOfRow; // -1: the row belongs to no unit
    int unitCount = 0;
    std::vector<qint64> rows; // of each unit, whatever their values
    std::vector<int> group;   // classes: the image's group of each unit
    std::vector<int> school;  // the school's text id of each unit (-1: the region)
};

// A missing or empty school or class is no unit, as it is no ranking scope.
bool isUnit(const ExamImage &image, int text)
{
    return text >= 0 && !image.text(text).empty();
}

bool textLess(const ExamImage &image, int a, int b)
{
    return image.text(a) < image.text(b);
}

void countRows(Scope *s)
{
    s->rows.assign(size_t(s->unitCount), 0);
    for (const int u : s->unitOfRow) {
        if (u >= 0)
            ++s->rows[size_t(u)];
    }
}

Scope regionScope(const ExamImage &image)
{
    Scope s;
    s.unitOfRow.assign(size_t(image.studentCount()), 0);
    s.unitCount = 1;
    s.school = {-1};
    s.group = {-1};
    return s;
}

Scope schoolScope(const ExamImage &image)
{
    Scope s;
    std::vector<int> schools;
    for (int g = 0; g < image.groupCount(); ++g) {
        if (isUnit(image, image.groupSchool(g)))
            schools.push_back(image.groupSchool(g));
    }
    std::sort(schools.begin(), schools.end(), [&](int a, int b) { return textLess(image, a, b); });
    schools.erase(std::unique(schools.begin(), schools.end()), schools.end());
    std::vector<int> unitOfText(size_t(image.textCount()), -1);
    for (size_t u = 0; u < schools.size(); ++u)
        unitOfText[size_t(schools[u])] = int(u);
    s.unitCount = int(schools.size());
    s.school = schools;
    s.group.assign(schools.size(), -1);
    s.unitOfRow.resize(size_t(image.studentCount()));
    for (qint64 i = 0; i < image.studentCount(); ++i)
        s.unitOfRow[size_t(i)] = isUnit(image, image.school(i)) ? unitOfText[size_t(image.school(i))] : -1;
    return s;
}

Scope classScope(const ExamImage &image)
{
    Scope s;
    for (int g = 0; g < image.groupCount(); ++g) {
        if (isUnit(image, image.groupSchool(g)) && isUnit(image, image.groupClass(g)))
            s.group.push_back(g);
    }
    std::sort(s.group.begin(), s.group.end(), [&](int a, int b) {
        if (image.groupSchool(a) != image.groupSchool(b))
            return textLess(image, image.groupSchool(a), image.groupSchool(b));
        return textLess(image, image.groupClass(a), image.groupClass(b));
    });
    std::vector<int> unitOfGroup(size_t(image.groupCount()), -1);
    for (size_t u = 0; u < s.group.size(); ++u) {
        unitOfGroup[size_t(s.group[u])] = int(u);
        s.school.push_back(image.groupSchool(s.group[u]));
    }
    s.unitCount = int(s.group.size());
    s.unitOfRow.resize(size_t(image.studentCount()));
    for (qint64 i = 0; i < image.studentCount(); ++i)
        s.unitOfRow[size_t(i)] = unitOfGroup[size_t(image.group(i))];
    return s;
}

// One column (a subject or the total) as the analysis sees it.
struct Column
{
    std::string_view name;
    const std::vector<qint32> *values;
    const std::vector<unsigned char> *takes;   // the rows that count for it; null: every row
    const std::vector<qint32> *standardValues; // what its standard scores are of
    qint64 full;                               // full marks, whole
    bool total;
};

// How many rows of each unit count for a column.
std::vector<qint64> rowsOf(const Scope &scope, const std::vector<unsigned char> *takes)
{
    if (!takes)
        return scope.rows;
    std::vector<qint64> rows(size_t(scope.unitCount), 0);
    for (size_t i = 0; i < scope.unitOfRow.size(); ++i) {
        const int u = scope.unitOfRow[i];
        if (u >= 0 && (*takes)[i])
            ++rows[size_t(u)];
    }
    return rows;
}

// What one unit's present values of one column give.
struct UnitStats
{
    qint64 rows = 0;
    ScoreSpread spread;
    qint64 medianTwice = 0; // twice the median, in tenths
    qint64 low = 0;
    qint64 groupSize = 0; // k
    qint64 topSum = 0;
    qint64 bottomSum = 0;
    qint64 allPass = 0; // the total only
    qint64 allExcellent = 0;
};

// The present values of one column in ascending order, with the school and
// the class of each: a counting sort over the few thousand tenths a column
// spans, which keeps the rows' order among equal values.
struct SortedColumn
{
    std::vector<qint32> values;
    std::vector<int> school; // units of the school scope (-1: none)
    std::vector<int> cls;    // units of the class scope (-1: none)
};

SortedColumn sortByValue(const std::vector<qint32> &values, const ScoreSpread &spread, const Scope &schools,
                         const Scope &classes)
{
    SortedColumn sorted;
    if (spread.count() == 0)
        return sorted;
    const qint32 lowest = spread.lowest();
    std::vector<qint64> start(size_t(qint64(spread.highest()) - lowest + 2), 0);
    for (const qint32 v : values) {
        if (v != kNoScore)
            ++start[size_t(qint64(v) - lowest) + 1];
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    sorted.values.resize(size_t(spread.count()));
    sorted.school.resize(size_t(spread.count()));
    sorted.cls.resize(size_t(spread.count()));
    for (size_t i = 0; i < values.size(); ++i) {
        const qint32 v = values[i];
        if (v == kNoScore)
            continue;
        const size_t at = size_t(start[size_t(qint64(v) - lowest)]++);
        sorted.values[at] = v;
        sorted.school[at] = schools.unitOfRow[i];
        sorted.cls[at] = classes.unitOfRow[i];
    }
    return sorted;
}

// Everything but the counts of rows from one unit's present values, ascending.
void describeUnit(const qint32 *begin, const qint32 *end, qint32 lowBelow, int groupPercent, UnitStats *s)
{
    const qint64 n = end - begin;
    s->spread = ScoreSpread(begin, end);
    if (n == 0)
        return;
    s->medianTwice = n % 2 ? 2 * qint64(begin[n / 2]) : qint64(begin[n / 2 - 1]) + begin[n / 2];
    s->low = std::lower_bound(begin, end, lowBelow) - begin;
    // k = n × 区分比例 / 100, halves up, at least 1.
    s->groupSize = std::max<qint64>(1, (n * groupPercent + 50) / 100);
    s->bottomSum = std::accumulate(begin, begin + s->groupSize, qint64(0));
    s->topSum = std::accumulate(end - s->groupSize, end, qint64(0));
}

// The analysis of one column in every unit of one scope, from its present
// values in ascending order and the unit of each (`unitOfValue` null: the
// region, which holds them all).
std::vector<UnitStats> statsOf(const Scope &scope, const Column &column, const std::vector<qint32> &ascending,
                               const std::vector<int> *unitOfValue, const QualitySettings &settings)
{
    const std::vector<qint64> rows = rowsOf(scope, column.takes);
    // A score is low when 10 × score (tenths) < full × 低分比例 (in tenths of a
    // per cent of the full marks): below the first whole tenth at or above it.
    const qint64 lowProduct = column.full * settings.lowPercent;
    const qint32 lowBelow = qint32((lowProduct + 9) / 10);
    std::vector<UnitStats> stats(size_t(scope.unitCount));
    for (int u = 0; u < scope.unitCount; ++u)
        stats[size_t(u)].rows = rows[size_t(u)];
    if (!unitOfValue) {
        describeUnit(ascending.data(), ascending.data() + ascending.size(), lowBelow, settings.groupPercent, &stats[0]);
        return stats;
    }
    // Each unit's values side by side, still ascending.
    std::vector<qint64> start(size_t(scope.unitCount) + 1, 0);
    for (const int u : *unitOfValue)
        ++start[size_t(u + 1)];
    start[0] = 0; // the values of no unit
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<qint32> sorted(size_t(start.back()));
    std::vector<qint64> next(start.begin(), start.end() - 1);
    for (size_t p = 0; p < ascending.size(); ++p) {
        const int u = (*unitOfValue)[p];
        if (u >= 0)
            sorted[size_t(next[size_t(u)]++)] = ascending[p];
    }
    for (int u = 0; u < scope.unitCount; ++u) {
        describeUnit(sorted.data() + start[size_t(u)], sorted.data() + start[size_t(u) + 1], lowBelow,
                     settings.groupPercent, &stats[size_t(u)]);
    }
    return stats;
}

// Adds to each unit its rows with a total whose every subject reaches the
// pass (excellent) score.
void countAllPassing(const Scope &scope, const std::vector<qint32> &totals, const std::vector<unsigned char> &allPass,
                     const std::vector<unsigned char> &allExcellent, std::vector<UnitStats> *stats)
{
    for (size_t i = 0; i < totals.size(); ++i) {
        const int u = scope.unitOfRow[i];
        if (u < 0 || totals[i] == kNoScore)
            continue;
        (*stats)[size_t(u)].allPass += allPass[i];
        (*stats)[size_t(u)].allExcellent += allExcellent[i];
    }
}

// Appends 实考人数 … 全科优秀率 of one unit; `region` is null for the region's
// own row.
void addValues(ResultRows &row, const UnitStats &s, const UnitStats *region, const Column &column)
{
    const qint64 n = s.spread.count();
    const qint64 sum = s.spread.sumTenths();
    const bool any = n > 0;
    row.integer(n).integer(s.rows - n).hundredths(any ? rounded(sum, Wide(10) * n) : std::nullopt);
    if (region) {
        const qint64 rn = region->spread.count();
        const qint64 rsum = region->spread.sumTenths();
        // Unit mean − region mean = (S·n_r − S_r·n) / (10·n·n_r).
        const Wide diff = Wide(sum) * rn - Wide(rsum) * n;
        row.hundredths(any && rn > 0 ? rounded(diff, Wide(10) * n * rn) : std::nullopt)
            .hundredths(any && rsum != 0 ? rounded(diff * 100, Wide(n) * rsum) : std::nullopt);
    }
    if (!any) {
        row.null().null().null().null().integer(0).null().null().null().null().null();
        return;
    }
    // The deviation, an irrational number as a rule, rounds as its decimal
    // text does; the result is a whole number of hundredths.
    const double deviation = roundHalfAwayFromZero(s.spread.deviation(), 2);
    row.hundredths(std::llround(deviation * 100))
        .tenths(s.spread.highest())
        .tenths(s.spread.lowest())
        .hundredths(rounded(s.medianTwice, 20))
        .integer(s.low)
        .hundredths(rounded(Wide(s.low) * 100, n))
        .hundredths(column.full > 0 ? rounded(sum, Wide(10) * n * column.full) : std::nullopt)
        .hundredths(column.full > 0 ? rounded(s.topSum - s.bottomSum, Wide(10) * s.groupSize * column.full)
                                    : std::nullopt);
    if (column.total)
        row.hundredths(rounded(Wide(s.allPass) * 100, n)).hundredths(rounded(Wide(s.allExcellent) * 100, n));
    else
        row.null().null();
}

// The units of a scope in the order of their means, best first; units without
// a present value last; equal means keep the order of names.
std::vector<int> byMeanDescending(const std::vector<UnitStats> &stats)
{
    std::vector<int> order(stats.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const ScoreSpread &x = stats[size_t(a)].spread;
        const ScoreSpread &y = stats[size_t(b)].spread;
        if ((x.count() > 0) != (y.count() > 0))
            return x.count() > 0;
        if (x.count() == 0)
            return false;
        return Wide(x.sumTenths()) * y.count() > Wide(y.sumTenths()) * x.count();
    });
    return order;
}

// An admission line as the lines' tables count it: in a 新高考 exam one of a
// 类别's lines, counting only that 类别's students.
struct LineToCount
{
    std::string_view category; // empty outside a 新高考 exam
    int categoryIndex;         // -1: every row
    std::string_view name;
    qint32 at; // tenths
};

// The columns that name a line: (类别,) 名称, 分数线 (a whole score as such).
void addLine(ResultRows &rows, const LineToCount &line)
{
    if (line.categoryIndex >= 0)
        rows.text(line.category);
    rows.text(line.name);
    if (line.at % 10 == 0)
        rows.integer(line.at / 10);
    else
        rows.tenths(line.at);
}

class QualityComputation
{
  public:
    QualityComputation(const ExamImage &image, const QualitySettings &settings, const ScopeRanks *totalRanks,
                       const GaokaoBasis *gaokao, QualityResults &out, const std::atomic<bool> *stop)
        : m_image(image)
        , m_settings(settings)
        , m_totalRanks(totalRanks)
        , m_gaokao(gaokao)
        , m_out(out)
        , m_stop(stop)
    {
    }

    void run();

  private:
    bool stopped() const { return m_stop && m_stop->load(std::memory_order_relaxed); }
    void prepareColumns();
    void prepareStandardScores();
    void computeUnitTables();
    std::vector<LineToCount> linesToCount();
    void computeLines();

    const ExamImage &m_image;
    const QualitySettings &m_settings;
    const ScopeRanks *m_totalRanks;
    const GaokaoBasis *m_gaokao;
    QualityResults &m_out;
    const std::atomic<bool> *m_stop;
    std::vector<Column> m_columns;
    std::vector<ScoreSpread> m_regionSpreads;
    std::vector<ScoreSpread> m_standardSpreads; // of each column's standardValues
    Scope m_region, m_schools, m_classes;
};

void QualityComputation::prepareColumns()
{
    const SubjectList &subjects = m_image.subjects();
    qint64 fullSum = 0;
    for (qsizetype j = 0; j < subjects.size(); ++j) {
        Column c{
            m_out.texts.keep(subjects[j].name), &m_image.scores(int(j)), nullptr, nullptr, subjects[j].full, false};
        if (m_gaokao && !m_gaokao->takes[size_t(j)].empty()) {
            c.values = &m_gaokao->scores[size_t(j)];
            c.takes = &m_gaokao->takes[size_t(j)];
            if (!m_gaokao->converted[size_t(j)].empty())
                c.standardValues = &m_gaokao->converted[size_t(j)];
        }
        if (!c.standardValues)
            c.standardValues = c.values;
        m_columns.push_back(c);
        fullSum += subjects[j].full;
    }
    if (m_gaokao)
        m_columns.push_back({m_out.texts.keep(totalName()), m_gaokao->totals, &m_gaokao->student, m_gaokao->totals,
                             m_gaokao->totalFull, true});
    else
        m_columns.push_back(
            {m_out.texts.keep(totalName()), &m_image.totals(), nullptr, &m_image.totals(), fullSum, true});
    for (const Column &c : m_columns) {
        m_regionSpreads.emplace_back(*c.values);
        m_standardSpreads.push_back(c.standardValues == c.values ? m_regionSpreads.back()
                                                                 : ScoreSpread(*c.standardValues));
    }
    prepareStandardScores();
    m_region = regionScope(m_image);
    m_schools = schoolScope(m_image);
    m_classes = classScope(m_image);
    for (Scope *scope : {&m_region, &m_schools, &m_classes})
        countRows(scope);
}

// Each column's standard scores over its own values; a 新高考 total's within
// each 类别.
void QualityComputation::prepareStandardScores()
{
    for (size_t c = 0; c < m_columns.size(); ++c) {
        StandardScoreColumn column;
        column.values = m_columns[c].standardValues;
        if (m_columns[c].total && m_gaokao) {
            column.stratum = m_gaokao->category;
            std::vector<std::vector<qint32>> byCategory(size_t(m_gaokao->categories.size()));
            const std::vector<qint32> &totals = *m_gaokao->totals;
            const std::vector<int> &category = *m_gaokao->category;
            for (size_t i = 0; i < totals.size(); ++i) {
                if (category[i] >= 0)
                    byCategory[size_t(category[i])].push_back(totals[i]);
            }
            for (const std::vector<qint32> &totals : byCategory)
                column.tables.emplace_back(ScoreSpread(totals));
        } else {
            column.tables.emplace_back(m_standardSpreads[c]);
        }
        m_out.standardScores.push_back(std::move(column));
    }
}

void QualityComputation::computeUnitTables()
{
    const SubjectList &subjects = m_image.subjects();
    const size_t rows = size_t(m_image.studentCount());
    // Who reaches the pass (excellent) score of every subject.
    std::vector<unsigned char> allPass(rows, 1), allExcellent(rows, 1);
    // In a 新高考 exam, of every subject he takes.
    for (qsizetype j = 0; j < subjects.size(); ++j) {
        const qint32 pass = qint32(std::llround(subjects[j].pass * 10));
        const qint32 excellent = qint32(std::llround(subjects[j].excellent * 10));
        const std::vector<qint32> &scores = *m_columns[size_t(j)].values;
        const std::vector<unsigned char> *takes = m_columns[size_t(j)].takes;
        for (size_t i = 0; i < rows; ++i) {
            if (takes && !(*takes)[i])
                continue;
            allPass[i] &= scores[i] != kNoScore && scores[i] >= pass;
            allExcellent[i] &= scores[i] != kNoScore && scores[i] >= excellent;
        }
    }

    const qint64 columns = qint64(m_columns.size());
    m_out.region.reserveRows(columns);
    m_out.schools.reserveRows(columns * m_schools.unitCount);
    m_out.classes.reserveRows(columns * m_classes.unitCount);
    for (size_t c = 0; c < m_columns.size() && !stopped(); ++c) {
        const Column &column = m_columns[c];
        const SortedColumn sorted = sortByValue(*column.values, m_regionSpreads[c], m_schools, m_classes);
        std::vector<UnitStats> regions = statsOf(m_region, column, sorted.values, nullptr, m_settings);
        std::vector<UnitStats> schools = statsOf(m_schools, column, sorted.values, &sorted.school, m_settings);
        std::vector<UnitStats> classes = statsOf(m_classes, column, sorted.values, &sorted.cls, m_settings);
        if (column.total) {
            for (auto [scope, stats] : {std::pair{&m_region, &regions}, {&m_schools, &schools}, {&m_classes, &classes}})
                countAllPassing(*scope, *column.values, allPass, allExcellent, stats);
        }

        const UnitStats &region = regions[0];
        m_out.region.text(column.name).integer(column.full);
        addValues(m_out.region, region, nullptr, column);

        for (const int u : byMeanDescending(schools)) {
            m_out.schools.text(textOf(m_image, m_schools.school[size_t(u)])).text(column.name);
            addValues(m_out.schools, schools[size_t(u)], &region, column);
        }

        for (const int u : byMeanDescending(classes)) {
            const int g = m_classes.group[size_t(u)];
            // The subject's teacher; the head teacher on the total's row.
            const int teacher = column.total ? m_image.headTeacher(g) : m_image.teacher(g, int(c));
            m_out.classes.text(textOf(m_image, m_image.groupSchool(g)))
                .text(textOf(m_image, m_image.groupClass(g)))
                .text(textOf(m_image, teacher))
                .text(column.name);
            addValues(m_out.classes, classes[size_t(u)], &region, column);
        }
    }
}

std::vector<LineToCount> QualityComputation::linesToCount()
{
    std::vector<LineToCount> lines;
    if (!m_gaokao) {
        for (const CutLine &line : m_settings.lines)
            lines.push_back({{}, -1, m_out.texts.keep(line.name), qint32(line.score * 10)});
        return lines;
    }
    // Per 类别 in its order, its lines in the order they were entered.
    for (int c = 0; c < int(m_gaokao->categories.size()); ++c) {
        const std::string_view category = m_out.texts.keep(m_gaokao->categories[c]);
        for (const CategoryLine &line : m_gaokao->lines) {
            if (line.category == m_gaokao->categories[c])
                lines.push_back({category, c, m_out.texts.keep(line.name), qint32(line.tenths)});
        }
    }
    return lines;
}

void QualityComputation::computeLines()
{
    const std::vector<LineToCount> lines = linesToCount();
    if (lines.empty())
        return;
    const Column &totalColumn = m_columns.back();
    const std::vector<qint32> &totals = *totalColumn.values;
    const std::vector<qint32> &ranks = m_gaokao ? *m_gaokao->regionRanks : m_totalRanks->inRegion;
    const size_t rows = totals.size();
    const qint32 margin = m_settings.margin * 10;
    const Scope *scopes[] = {&m_region, &m_schools, &m_classes};
    const std::string_view region = m_out.texts.keep(regionName());
    m_out.lineCounts.reserveRows(qint64(lines.size()) * (1 + m_schools.unitCount + m_classes.unitCount));

    for (const LineToCount &line : lines) {
        if (stopped())
            return;
        const qint32 at = line.at;
        // Per scope and unit: present totals, totals at or above the line, near it.
        std::vector<std::vector<qint64>> present(3), reached(3), near(3);
        for (int k = 0; k < 3; ++k) {
            present[size_t(k)].assign(size_t(scopes[k]->unitCount), 0);
            reached[size_t(k)].assign(size_t(scopes[k]->unitCount), 0);
            near[size_t(k)].assign(size_t(scopes[k]->unitCount), 0);
        }
        std::vector<qint64> nearRowsOfLine;
        for (size_t i = 0; i < rows; ++i) {
            if (totals[i] == kNoScore || (line.categoryIndex >= 0 && (*m_gaokao->category)[i] != line.categoryIndex))
                continue;
            const bool isReached = totals[i] >= at;
            const bool isNear = !isReached && totals[i] >= at - margin;
            if (isNear)
                nearRowsOfLine.push_back(qint64(i));
            for (int k = 0; k < 3; ++k) {
                const int u = scopes[k]->unitOfRow[i];
                if (u < 0)
                    continue;
                ++present[size_t(k)][size_t(u)];
                reached[size_t(k)][size_t(u)] += isReached;
                near[size_t(k)][size_t(u)] += isNear;
            }
        }
        for (int k = 0; k < 3; ++k) {
            for (int u = 0; u < scopes[k]->unitCount; ++u) {
                const qint64 n = present[size_t(k)][size_t(u)];
                // A 类别's lines list the schools and classes that hold it.
                if (m_gaokao && k > 0 && n == 0)
                    continue;
                const std::string_view school = k == 0 ? region : textOf(m_image, scopes[k]->school[size_t(u)]);
                const std::string_view cls =
                    k == 2 ? textOf(m_image, m_image.groupClass(scopes[k]->group[size_t(u)])) : std::string_view();
                const qint64 r = reached[size_t(k)][size_t(u)];
                addLine(m_out.lineCounts, line);
                m_out.lineCounts.text(school)
                    .text(cls)
                    .integer(n)
                    .integer(r)
                    .hundredths(n > 0 ? rounded(Wide(r) * 100, n) : std::nullopt)
                    .integer(near[size_t(k)][size_t(u)]);
            }
        }

        std::stable_sort(nearRowsOfLine.begin(), nearRowsOfLine.end(),
                         [&](qint64 a, qint64 b) { return totals[size_t(a)] > totals[size_t(b)]; });
        for (const qint64 i : nearRowsOfLine) {
            // The weakest subject: the lowest standard score among the
            // subjects he takes, the first on a tie.
            std::string_view weakest;
            std::optional<double> lowest;
            for (size_t j = 0; j + 1 < m_columns.size(); ++j) {
                const Column &c = m_columns[j];
                if (c.takes && !(*c.takes)[size_t(i)])
                    continue;
                const std::optional<double> z = m_standardSpreads[j].standardScore((*c.standardValues)[size_t(i)]);
                if (z && (!lowest || *z < *lowest)) {
                    lowest = z;
                    weakest = c.name;
                }
            }
            int size = 0;
            const char *examNumber = m_image.examNumber(i, &size);
            const std::string_view examNumberText(examNumber, size_t(std::max(size, 0)));
            const char *name = m_image.name(i, &size);
            const std::string_view nameText(name, size_t(std::max(size, 0)));
            const qint32 rank = ranks[size_t(i)];
            addLine(m_out.nearLines, line);
            m_out.nearLines.text(textOf(m_image, m_image.school(i)))
                .text(textOf(m_image, m_image.className(i)))
                .text(examNumberText)
                .text(nameText)
                .tenths(totals[size_t(i)])
                .tenths(at - totals[size_t(i)]);
            if (rank > 0)
                m_out.nearLines.integer(rank);
            else
                m_out.nearLines.null();
            m_out.nearLines.text(weakest);
        }
    }
}

void QualityComputation::run()
{
    prepareColumns();
    computeUnitTables();
    computeLines();
}

int widthOf(const TableLayout &layout)
{
    return int(layout.columns.size());
}

} // namespace

qint64 StandardScoreColumn::largest() const
{
    qint64 largest = 0;
    for (const StandardScoreTable &t : tables)
        largest = std::max(largest, t.largest());
    return largest;
}

QualityResults::QualityResults(bool byCategory)
    : region(widthOf(regionQualityLayout()))
    , schools(widthOf(schoolQualityLayout()))
    , classes(widthOf(classQualityLayout()))
    , lineCounts(widthOf(lineCountLayout(byCategory)))
    , nearLines(widthOf(nearLineLayout(byCategory)))
{
}

void computeQualityResults(const ExamImage &image, const QualitySettings &settings, const ScopeRanks *totalRanks,
                           const GaokaoBasis *gaokao, QualityResults *out, const std::atomic<bool> *stop)
{
    QualityComputation(image, settings, totalRanks, gaokao, *out, stop).run();
}

} // namespace tessarin
