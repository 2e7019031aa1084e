/*
 * Turns one subject's item score matrix and the exam image into rows of the six analysis tables.
 * Item rows are first matched to image rows and summed into paper scores, then the high and low
 * groups are picked, and a single pass over the counted students gathers sums, squares and cross
 * products. The writers derive their figures from these whole-number sums, in tenths of a mark;
 * the option and check writers also walk the student rows again. Later steps read members filled
 * by earlier ones, so the order in run() matters.
 */
#include "items/ItemComputation.h"

#include "items/ItemTables.h"
#include "stats/ExactDivision.h"
#include "stats/ExamImage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <optional>
#include <unordered_map>

namespace tessarin {

namespace {

using Wide = WideInt;
using Value = std::optional<qint64>;

// num / den rounded half away from zero to `scale` decimals, as a whole
// number of units; empty when den is 0.
Value quotient(Wide num, Wide den, int scale)
{
    if (den == 0)
        return std::nullopt;
    // The sign moves to the numerator, so scaledQuotient gets a positive divisor and the result
    // keeps its sign.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return qint64(scaledQuotient(num, den, scale));
}

// √(num / den) rounded half away from zero to `scale` decimals, exactly: the
// root is found in floating point, then corrected and rounded by comparing
// squares in whole numbers (a deviation of 2.5 must not become 2.49).
Value rootQuotient(Wide num, Wide den, int scale)
{
    if (den <= 0 || num < 0)
        return std::nullopt;
    // The scale goes inside the root, so it is squared: two decimals need 10^4. For 25 / 4 at
    // scale 2 the target is 250000, k starts near 250, 250² · 4 equals the target and 251² · 4 =
    // 252004 exceeds it. The half test 501² · 4 = 1004004 > 1000000 keeps 250, that is 2.50.
    Wide power = 1;
    for (int i = 0; i < 2 * scale; ++i)
        power *= 10;
    const Wide target = num * power; // k² · den ≤ target for k = ⌊root · 10^scale⌋
    Wide k = Wide(
        std::floor(std::sqrt(static_cast<long double>(num) / static_cast<long double>(den)) * std::pow(10.0L, scale)));
    // The floating estimate can miss the true floor on either side, so one loop walks down and the
    // next walks up. After both, k² · den ≤ target < (k + 1)² · den holds, which the half test
    // below relies on.
    while (k > 0 && k * k * den > target)
        --k;
    while ((k + 1) * (k + 1) * den <= target)
        ++k;
    // Up when root · 10^scale ≥ k + ½, that is (2k + 1)² · den ≤ 4 · target.
    if ((2 * k + 1) * (2 * k + 1) * den <= 4 * target)
        ++k;
    return qint64(k);
}

// A negative id stands for no text and gives an empty view, so callers can pass a unit's school or
// class id unchecked.
std::string_view textOf(const ExamImage &image, int id)
{
    return id < 0 ? std::string_view() : image.text(id);
}

// Sums of one item over a group of students.
struct ItemSums
{
    qint64 sum = 0;
    qint64 full = 0; // students with the full 满分
    qint64 zero = 0;
};

// Cronbach's α = m/(m−1) · (1 − Σ item variances / variance of the sum), with
// the variances as n² times themselves (whole numbers): empty for m < 2 or a
// sum without variance. In thousandths.
Value alpha(qint64 m, Wide itemVariances, Wide sumVariance)
{
    // The n² in both variances cancels in the quotient. With m = 2, item variances 6 and sum
    // variance 8 the result is 2 · (8 − 6) / (1 · 8) = 0.5, stored as 500. It turns negative when
    // the item variances add up to more than the variance of the sum.
    if (m < 2 || sumVariance <= 0)
        return std::nullopt;
    return quotient(Wide(m) * (sumVariance - itemVariances), Wide(m - 1) * sumVariance, 3);
}

// Works through one subject for a single run(). It holds references to the image, index, unit
// order and item data, so they must outlive it. Three row numberings are in use: r for item rows,
// c for positions in m_counted, and image rows reached through m_imageRowOf[r]; mixing them up
// reads another student's data.
class SubjectComputation
{
  public:
    SubjectComputation(const ExamImage &image, const ExamNumberIndex &numbers, const UnitOrder &order, int groupPercent,
                       const SubjectItems &data, ItemResults *out)
        : m_image(image)
        , m_numbers(numbers)
        , m_order(order)
        , m_groupPercent(groupPercent)
        , m_data(data)
        , m_out(out)
        , m_m(int(data.settings.size()))
    {
    }

    void run();

  private:
    void matchRows();
    void chooseGroups();
    void sumItems();
    void writePaper();
    void writeItems();
    void writeUnits();
    void writeOptions();
    void writePoints();
    void writeChecks();

    std::string_view keep(const QString &text) { return m_out->texts.keep(text); }
    const ItemSetting &item(int i) const { return m_data.settings[i]; }
    // The scores lie row after row, m_m to a row, so the settings must have the same length and
    // order as the columns of tenths.
    qint32 score(qint64 row, int i) const { return m_data.tenths[size_t(row) * size_t(m_m) + size_t(i)]; }

    const ExamImage &m_image;
    const ExamNumberIndex &m_numbers;
    const UnitOrder &m_order;
    int m_groupPercent;
    const SubjectItems &m_data;
    ItemResults *m_out;
    const int m_m;
    std::string_view m_subject;

    // A row that is -1 here is not counted, but writeChecks still lists it.
    std::vector<qint64> m_imageRowOf; // per item row: its first Fszb row, or -1
    std::vector<qint64> m_counted;    // the item rows counted, in table order
    std::vector<qint32> m_paperScore; // 卷面分 of each item row
    qint64 m_n = 0;
    qint64 m_k = 0;
    // Indexed by the position c in m_counted, not by the item row r.
    std::vector<char> m_inHigh, m_inLow; // per counted student
    qint64 m_highSum = 0, m_lowSum = 0;
    qint64 m_mismatches = 0; // rows of Xtjcb

    // Region
    std::vector<qint64> m_sum, m_squares, m_cross, m_fullCount, m_zeroCount, m_high, m_low;
    // Wide, because the variances multiply these by n or square them.
    Wide m_paperSum = 0, m_paperSquares = 0;
    // Per unit (UnitOrder::units), per item.
    std::vector<qint64> m_unitCount;
    // Flattened as unit · m_m + item; m_unitCount holds the matching number of counted students.
    std::vector<ItemSums> m_unitSums;
};

void SubjectComputation::matchRows()
{
    const size_t rows = m_data.examNumbers.size();
    m_imageRowOf.assign(rows, -1);
    m_paperScore.assign(rows, 0);
    qint64 previous = -1;
    for (size_t r = 0; r < rows; ++r) {
        // The previous result goes into the next lookup, and it is -1 again after a 考号 that was
        // not found.
        previous = m_numbers.find(m_data.examNumbers[r], previous);
        m_imageRowOf[r] = previous;
        qint32 total = 0;
        for (int i = 0; i < m_m; ++i)
            total += score(qint64(r), i);
        m_paperScore[r] = total;
        // A row without a present score stays out of the statistics, yet its paper score and image
        // row are kept because writeChecks goes over all item rows.
        if (m_imageRowOf[r] >= 0 && m_image.score(m_data.subject, m_imageRowOf[r]) != kNoScore)
            m_counted.push_back(qint64(r));
    }
    m_n = qint64(m_counted.size());
}

// The k highest (lowest) 卷面分; at the border the smaller 考号 goes first.
void SubjectComputation::chooseGroups()
{
    m_inHigh.assign(size_t(m_n), 0);
    m_inLow.assign(size_t(m_n), 0);
    if (m_n == 0)
        return;
    // Half up in whole numbers: 50 students at 27 % give (1350 + 50) / 100 = 14 for an exact 13.5.
    // The maximum keeps a group of one in tiny exams, so later divisions by m_k are defined once
    // m_n > 0. The percentage must leave k at or below n, since the selection indexes byScore up
    // to k − 1.
    m_k = std::max<qint64>(1, (m_n * m_groupPercent + 50) / 100);
    std::vector<qint64> byScore(static_cast<size_t>(m_n));
    std::iota(byScore.begin(), byScore.end(), 0);
    // Both calls reorder the same byScore; the second can start from the order the first left, as
    // it is still a permutation of all counted positions. In a small exam with a large percentage
    // a student may be in both groups.
    const auto pick = [&](bool highest, std::vector<char> *in, qint64 *sum) {
        const auto before = [&](qint64 a, qint64 b) {
            const qint32 sa = m_paperScore[size_t(m_counted[size_t(a)])];
            const qint32 sb = m_paperScore[size_t(m_counted[size_t(b)])];
            if (sa != sb)
                return highest ? sa > sb : sa < sb;
            // The 考号 are compared as strings, byte by byte, so "10" comes before "9".
            return m_data.examNumbers[size_t(m_counted[size_t(a)])] < m_data.examNumbers[size_t(m_counted[size_t(b)])];
        };
        // Partial selection is enough, because only membership and the group's sum are used; the
        // order within the group is unspecified.
        std::nth_element(byScore.begin(), byScore.begin() + (m_k - 1), byScore.end(), before);
        // Everything before the k-th is in the group, and so is the k-th.
        for (qint64 j = 0; j < m_k; ++j) {
            (*in)[size_t(byScore[size_t(j)])] = 1;
            *sum += m_paperScore[size_t(m_counted[size_t(byScore[size_t(j)])])];
        }
    };
    pick(true, &m_inHigh, &m_highSum);
    pick(false, &m_inLow, &m_lowSum);
}

// Makes one pass over the counted students. Sums that units need go into the student's score group
// first and are spread to school and class afterwards, so each student is added once instead of
// once per unit. Squares, cross products and the high and low sums are needed for the region alone
// and are added directly.
void SubjectComputation::sumItems()
{
    const size_t m = size_t(m_m);
    for (auto *v : {&m_sum, &m_squares, &m_cross, &m_fullCount, &m_zeroCount, &m_high, &m_low})
        v->assign(m, 0);
    // Sums per group of score rows first, then into schools and classes.
    const int groups = m_image.groupCount();
    std::vector<qint64> groupCount(static_cast<size_t>(groups), 0);
    std::vector<ItemSums> groupSums(size_t(groups) * m);
    for (qint64 c = 0; c < m_n; ++c) {
        const qint64 r = m_counted[size_t(c)];
        const qint32 *x = &m_data.tenths[size_t(r) * m];
        const qint64 total = m_paperScore[size_t(r)];
        const int g = m_image.group(m_imageRowOf[size_t(r)]);
        ++groupCount[size_t(g)];
        ItemSums *sums = &groupSums[size_t(g) * m];
        const bool high = m_inHigh[size_t(c)], low = m_inLow[size_t(c)];
        for (size_t i = 0; i < m; ++i) {
            // Widened to 64 bits before the products below. A NULL cell was read as 0, so it also
            // adds to the zero count.
            const qint64 v = x[i];
            const bool full = v == m_data.settings[qsizetype(i)].fullTenths;
            sums[i].sum += v;
            sums[i].full += full;
            sums[i].zero += v == 0;
            m_squares[i] += v * v;
            // Item score times paper score: with this sum writeItems can get the covariance with
            // the rest of the paper without another pass over the students.
            m_cross[i] += v * total;
            m_high[i] += high ? v : 0;
            m_low[i] += low ? v : 0;
        }
        m_paperSum += total;
        m_paperSquares += Wide(total) * total;
    }
    const size_t units = m_order.units().size();
    m_unitCount.assign(units, 0);
    m_unitSums.assign(units * m, {});
    for (int g = 0; g < groups; ++g) {
        if (groupCount[size_t(g)] == 0)
            continue;
        const ItemSums *sums = &groupSums[size_t(g) * m];
        for (size_t i = 0; i < m; ++i) {
            // The region is added here, outside the unit loop, because a group can belong to both
            // a school and a class unit and would otherwise count twice.
            m_sum[i] += sums[i].sum;
            m_fullCount[i] += sums[i].full;
            m_zeroCount[i] += sums[i].zero;
        }
        for (const int u : {m_order.schoolUnitOf(g), m_order.classUnitOf(g)}) {
            if (u < 0)
                continue;
            m_unitCount[size_t(u)] += groupCount[size_t(g)];
            for (size_t i = 0; i < m; ++i) {
                ItemSums &to = m_unitSums[size_t(u) * m + i];
                to.sum += sums[i].sum;
                to.full += sums[i].full;
                to.zero += sums[i].zero;
            }
        }
    }
}

void SubjectComputation::writePaper()
{
    const Wide n = m_n;
    Wide full = 0, itemVariances = 0;
    Wide objectiveSum = 0, objectiveFull = 0, subjectiveSum = 0, subjectiveFull = 0;
    for (int i = 0; i < m_m; ++i) {
        full += item(i).fullTenths;
        // n · Σx² − (Σx)² is n² times the variance and stays whole. Scores of 10 and 30 tenths
        // give 2 · 1000 − 40² = 400.
        itemVariances += n * m_squares[size_t(i)] - Wide(m_sum[size_t(i)]) * m_sum[size_t(i)];
        (item(i).objective ? objectiveSum : subjectiveSum) += m_sum[size_t(i)];
        (item(i).objective ? objectiveFull : subjectiveFull) += item(i).fullTenths;
    }
    const Wide variance = n * m_paperSquares - m_paperSum * m_paperSum; // n² times the variance
    const Value reliability = n > 0 ? alpha(m_m, itemVariances, variance) : std::nullopt;
    ResultRows &rows = m_out->paper;
    rows.text(m_subject).integer(m_m).tenths(qint64(full)).integer(m_n);
    if (m_n == 0) {
        // Eight empty cells, one for each figure of the other branch; the two branches must stay
        // equally wide or the columns after them shift.
        rows.null().null().null().null().null().null().null().null();
    } else {
        // Sums are in tenths, so a mean in marks divides by 10 · n, and a deviation divides the
        // n²-fold variance by 100 · n² under the root: 400 / (100 · 4) gives 1.00 mark. The ratios
        // to full marks need no such factor, as the tenths cancel.
        rows.hundredths(quotient(m_paperSum, 10 * n, 2))
            .hundredths(rootQuotient(variance, 100 * n * n, 2))
            .hundredths(quotient(m_paperSum, n * full, 2))
            .hundredths(quotient(Wide(m_highSum - m_lowSum), Wide(m_k) * full, 2))
            .thousandths(reliability)
            // 标准差 · √(1 − α) = √((m·Σ item variances − variance) / (m − 1)) / n
            .hundredths(reliability ? rootQuotient(Wide(m_m) * itemVariances - variance, 100 * n * n * (m_m - 1), 2)
                                    : std::nullopt)
            .hundredths(objectiveFull > 0 ? quotient(100 * objectiveSum, n * objectiveFull, 2) : std::nullopt)
            .hundredths(subjectiveFull > 0 ? quotient(100 * subjectiveSum, n * subjectiveFull, 2) : std::nullopt);
    }
    rows.integer(m_mismatches);
}

void SubjectComputation::writeItems()
{
    // The first loop must finish before any row is written: α without an item subtracts that
    // item's variance from the total over all items.
    const Wide n = m_n;
    Wide itemVariances = 0;
    std::vector<Wide> own(static_cast<size_t>(m_m));
    for (int i = 0; i < m_m; ++i) {
        own[size_t(i)] = n * m_squares[size_t(i)] - Wide(m_sum[size_t(i)]) * m_sum[size_t(i)];
        itemVariances += own[size_t(i)];
    }
    ResultRows &rows = m_out->items;
    for (int i = 0; i < m_m; ++i) {
        const ItemSetting &it = item(i);
        const size_t at = size_t(i);
        rows.text(m_subject)
            .integer(i + 1)
            .text(keep(it.number))
            .text(keep(it.objective ? objectiveTypeName() : subjectiveTypeName()))
            .tenths(it.fullTenths)
            .text(it.points.isEmpty() ? std::string_view() : keep(it.points.join(pointSeparator())))
            .integer(m_n);
        // Ten empty cells, matching the ten figures and texts written below for a subject with
        // counted students.
        if (m_n == 0) {
            rows.null().null().null().null().null().null().null().null().null().null();
            continue;
        }
        const Wide sum = m_sum[at], fullMarks = it.fullTenths;
        // The rest of the paper: 卷面分 without this item.
        const Wide restSum = m_paperSum - sum;
        // Σ(T − x)² = ΣT² − 2·ΣTx + Σx², with T the paper score and x the item score.
        const Wide restSquares = m_paperSquares - 2 * Wide(m_cross[at]) + m_squares[at];
        const Wide restVariance = n * restSquares - restSum * restSum;
        // Σx(T − x) is the cross sum less the squares. Item scores 10 and 30 with paper scores 30
        // and 90 give 2 · (3000 − 1000) − 40 · 80 = 800, which is n² = 4 times the covariance 200.
        const Wide covariance = n * (Wide(m_cross[at]) - m_squares[at]) - sum * restSum;
        Value correlation;
        // Without spread in the item or in the rest the divisor would be 0, so the correlation
        // stays empty. Taking the item out of the total keeps it from correlating with itself. The
        // n² factors cancel.
        if (own[at] > 0 && restVariance > 0) {
            const long double r =
                static_cast<long double>(covariance) /
                (std::sqrt(static_cast<long double>(own[at])) * std::sqrt(static_cast<long double>(restVariance)));
            correlation = std::llround(r * 1000);
        }
        // Mean gap between the groups as a share of full marks: a high sum of 700, a low sum of
        // 350, k = 14 and 50 tenths give 350 / 700 = 0.50. It is dereferenced for the evaluation
        // below, so the item's full marks must not be 0.
        const Value discrimination = quotient(Wide(m_high[at] - m_low[at]), Wide(m_k) * fullMarks, 2);
        // α here is that of the paper without this item, hence m_m − 1 items and the rest's
        // variance; it is empty for a paper of two items. The evaluation tests the exact
        // covariance, so a negative correlation that rounds to 0.000 still counts as negative.
        rows.hundredths(quotient(sum, 10 * n, 2))
            .hundredths(quotient(100 * sum, n * fullMarks, 2))
            .hundredths(rootQuotient(own[at], 100 * n * n, 2))
            .hundredths(quotient(100 * Wide(m_fullCount[at]), n, 2))
            .hundredths(quotient(100 * Wide(m_zeroCount[at]), n, 2))
            .hundredths(quotient(sum, n * fullMarks, 2))
            .hundredths(discrimination)
            .thousandths(correlation)
            .thousandths(alpha(m_m - 1, itemVariances - own[at], restVariance))
            .text(keep(itemEvaluation(*discrimination, it.objective && correlation && covariance < 0)));
    }
}

void SubjectComputation::writeUnits()
{
    const Wide n = m_n;
    const auto &units = m_order.units();
    ResultRows &rows = m_out->units;
    for (size_t u = 0; u < units.size(); ++u) {
        const Wide count = m_unitCount[u];
        // Units without counted students get no rows, which also keeps count out of the divisors
        // as 0. With no counted students at all, nothing is written.
        if (count == 0)
            continue;
        for (int i = 0; i < m_m; ++i) {
            // The difference is taken over a common denominator, so it need not equal the
            // difference of the two rounded rates. A unit of 2 with sum 80 in a region of 4 with
            // sum 120, at 50 tenths, gives 100 · (320 − 240) / 400 = 20.00.
            const ItemSums &s = m_unitSums[u * size_t(m_m) + size_t(i)];
            const Wide fullMarks = item(i).fullTenths;
            rows.text(m_subject)
                .text(textOf(m_image, units[u].school))
                .text(textOf(m_image, units[u].cls))
                .text(keep(item(i).number))
                .integer(qint64(count))
                .hundredths(quotient(s.sum, 10 * count, 2))
                .hundredths(quotient(100 * Wide(s.sum), count * fullMarks, 2))
                .hundredths(quotient(100 * Wide(s.full), count, 2))
                .hundredths(quotient(100 * Wide(s.zero), count, 2))
                // The unit's 得分率 − the region's, between exact values.
                .hundredths(
                    quotient(100 * (Wide(s.sum) * n - Wide(m_sum[size_t(i)]) * count), count * n * fullMarks, 2));
        }
    }
}

void SubjectComputation::writeOptions()
{
    ResultRows &rows = m_out->options;
    const Wide n = m_n;
    for (int i = 0; i < m_m; ++i) {
        const int column = m_data.letterColumn[size_t(i)];
        // Items without a letter column have no options to count, and with nobody counted the
        // shares would have no divisor.
        if (column < 0 || m_n == 0)
            continue;
        // Per letter A–H, then 未作答 (index 8).
        qint64 chosen[9] = {}, high[9] = {}, low[9] = {};
        Wide paper[9] = {};
        int highest = -1;
        // The key raises the last letter shown, so a correct option that nobody chose still gets
        // its row. Its letters must lie within A–H, because index 8 is taken by 未作答.
        for (const QChar c : item(i).key)
            highest = std::max(highest, int(c.unicode() - u'A'));
        for (qint64 c = 0; c < m_n; ++c) {
            const qint64 r = m_counted[size_t(c)];
            const quint16 choice = m_data.choices[size_t(r) * size_t(m_data.letterColumns) + size_t(column)];
            // A student with an unknown choice is in no option row but still in n and in the high
            // and low group sizes, so the shares can add up to less than 100 %.
            if (choice == kUnknownChoice)
                continue;
            const qint32 total = m_paperScore[size_t(r)];
            const auto count = [&](int letter) {
                ++chosen[letter];
                high[letter] += m_inHigh[size_t(c)];
                low[letter] += m_inLow[size_t(c)];
                paper[letter] += total;
            };
            if (choice == 0)
                count(8);
            // A choice may have several bits set. The student then counts under every letter
            // chosen, and the shares of an item can add up to more than 100 %.
            for (int letter = 0; letter < 8; ++letter) {
                if (choice & (1u << letter)) {
                    count(letter);
                    highest = std::max(highest, letter);
                }
            }
        }
        const std::string_view key = item(i).key.isEmpty() ? std::string_view() : keep(item(i).key);
        // One round more than there are letters: the extra one maps to index 8. With highest = 3
        // the rows are A, B, C, D and 未作答.
        for (int letter = 0; letter <= highest + 1; ++letter) {
            const int at = letter <= highest ? letter : 8;
            const bool inKey = at < 8 && item(i).key.contains(QChar(u'A' + at));
            rows.text(m_subject)
                .text(keep(item(i).number))
                .text(key)
                .text(keep(at < 8 ? QString(QChar(u'A' + at)) : QStringLiteral("未作答")))
                .integer(chosen[at])
                .hundredths(quotient(100 * Wide(chosen[at]), n, 2))
                .hundredths(quotient(100 * Wide(high[at]), m_k, 2))
                .hundredths(quotient(100 * Wide(low[at]), m_k, 2))
                .hundredths(chosen[at] > 0 ? quotient(paper[at], 10 * Wide(chosen[at]), 2) : std::nullopt)
                .text(inKey ? keep(QStringLiteral("√")) : std::string_view());
        }
    }
}

void SubjectComputation::writePoints()
{
    // 知识点 in order of first appearance over the items.
    QStringList points;
    for (const ItemSetting &it : m_data.settings) {
        for (const QString &p : it.points) {
            if (!points.contains(p))
                points << p;
        }
    }
    // Unlike the paper and item tables, which get a row with empty figures, this table gets no
    // rows when nobody is counted.
    if (m_n == 0)
        return;
    const Wide n = m_n;
    const auto &units = m_order.units();
    ResultRows &rows = m_out->points;
    for (const QString &point : points) {
        std::vector<int> members;
        Wide full = 0, regionSum = 0;
        for (int i = 0; i < m_m; ++i) {
            // An item naming several 知识点 counts in full for each of them, so the full marks over
            // all 知识点 can exceed those of the paper.
            if (item(i).points.contains(point)) {
                members.push_back(i);
                full += item(i).fullTenths;
                regionSum += m_sum[size_t(i)];
            }
        }
        const std::string_view name = keep(point);
        // Writes the region and unit rows alike. Only the last column differs: the region has no
        // difference from itself, so it is left empty.
        const auto row = [&](std::string_view school, std::string_view cls, Wide count, Wide sum, bool region) {
            rows.text(m_subject)
                .text(name)
                .text(school)
                .text(cls)
                .integer(qint64(members.size()))
                .tenths(qint64(full))
                .hundredths(quotient(sum, 10 * count, 2))
                .hundredths(quotient(100 * sum, count * full, 2))
                .hundredths(region ? std::nullopt : quotient(100 * (sum * n - regionSum * count), count * n * full, 2));
        };
        row(keep(wholeRegionName()), {}, n, regionSum, true);
        for (size_t u = 0; u < units.size(); ++u) {
            if (m_unitCount[u] == 0)
                continue;
            Wide sum = 0;
            for (const int i : members)
                sum += m_unitSums[u * size_t(m_m) + size_t(i)].sum;
            row(textOf(m_image, units[u].school), textOf(m_image, units[u].cls), m_unitCount[u], sum, false);
        }
    }
}

// Students whose present score differs from the 卷面分, with a present score
// and no item row, or with an item row and no present score, in 考号 order;
// a student who did not choose the subject is none of its concern (Xkjcb
// names a score in a subject he did not choose).
void SubjectComputation::writeChecks()
{
    const auto chose = [&](qint64 row) { return m_data.notChosen.empty() || !m_data.notChosen[size_t(row)]; };
    // The views point into the item data or the image and are used only within this function; rows
    // that outlast it take their text from elsewhere below.
    struct Check
    {
        std::string_view examNumber;
        qint64 imageRow; // -1: not in Fszb
        std::optional<qint64> score, paper;
    };
    std::vector<Check> checks;
    std::vector<char> hasItemRow(size_t(m_image.studentCount()), 0);
    for (size_t r = 0; r < m_data.examNumbers.size(); ++r) {
        const qint64 row = m_imageRowOf[r];
        const qint32 score = row >= 0 ? m_image.score(m_data.subject, row) : kNoScore;
        // Marked before the test for the chosen subject and before the scores are compared, as it
        // only records that item scores exist. The second loop reads it.
        if (row >= 0)
            hasItemRow[size_t(row)] = 1;
        if (row >= 0 && !chose(row))
            continue;
        // The first test catches item rows without a present score, including a 考号 not in the
        // image, whose score was set to kNoScore above.
        if (score == kNoScore || score != m_paperScore[r])
            checks.push_back({m_data.examNumbers[r], row,
                              score == kNoScore ? std::nullopt : std::optional<qint64>(score), m_paperScore[r]});
    }
    // A later row of a 考号 that has items is not without them.
    for (qint64 i = 0; i < m_image.studentCount(); ++i) {
        const qint32 score = m_image.score(m_data.subject, i);
        // The lookup goes through the first row of the 考号, since the marks were set on the rows
        // the index returned. Testing row i itself would list repeated rows as lacking items.
        if (score == kNoScore || hasItemRow[size_t(m_numbers.firstRowOf(i))] || !chose(i))
            continue;
        int size = 0;
        const char *bytes = m_image.examNumber(i, &size);
        checks.push_back({bytes ? std::string_view(bytes, size_t(size)) : std::string_view(), i, score, std::nullopt});
    }
    // Stable, so entries sharing a 考号 keep the order they were found in: item rows first, then
    // students without items.
    std::stable_sort(checks.begin(), checks.end(),
                     [](const Check &a, const Check &b) { return a.examNumber < b.examNumber; });
    ResultRows &rows = m_out->checks;
    for (const Check &c : checks) {
        rows.text(m_subject);
        if (c.imageRow >= 0) {
            int size = 0;
            // Texts of the image, which outlives the rows (the item table's do not).
            const char *number = m_image.examNumber(c.imageRow, &size);
            const std::string_view examNumber = number ? std::string_view(number, size_t(size)) : std::string_view();
            rows.text(textOf(m_image, m_image.school(c.imageRow)))
                .text(textOf(m_image, m_image.className(c.imageRow)))
                .text(examNumber);
            const char *name = m_image.name(c.imageRow, &size);
            rows.text(name ? std::string_view(name, size_t(size)) : std::string_view());
        } else {
            // There is no image row to take school, class or name from, so these stay empty, and
            // the 考号 is kept among the result's own texts.
            rows.null()
                .null()
                .text(keep(QString::fromUtf8(c.examNumber.data(), qsizetype(c.examNumber.size()))))
                .null();
        }
        // The last column is paper score minus present score: 870 against 850 tenths gives 2.0. It
        // needs both sides and is empty when either is missing.
        rows.tenths(c.score).tenths(c.paper).tenths(c.score && c.paper ? std::optional<qint64>(*c.paper - *c.score)
                                                                       : std::nullopt);
    }
    m_mismatches = qint64(checks.size());
}

void SubjectComputation::run()
{
    // Kept once, as the rows of all six tables refer to this text.
    m_subject = keep(m_image.subjects()[m_data.subject].name);
    matchRows();
    chooseGroups();
    sumItems();
    // Runs ahead of writePaper, which stores the number of mismatches found here in the last
    // column of the paper's row.
    writeChecks();
    writePaper();
    writeItems();
    writeUnits();
    writeOptions();
    writePoints();
}

} // namespace

// Each row set takes its width from its table layout, so the writers must fill exactly that many
// cells per row, in column order.
ItemResults::ItemResults()
    : paper(int(paperAnalysisLayout().columns.size()))
    , items(int(itemAnalysisLayout().columns.size()))
    , units(int(itemUnitLayout().columns.size()))
    , options(int(optionAnalysisLayout().columns.size()))
    , points(int(pointAnalysisLayout().columns.size()))
    , checks(int(itemCheckLayout().columns.size()))
{
}

// Working state lives in a temporary, so nothing carries over between subjects except the rows and
// texts gathered in *out.
void computeSubjectItems(const ExamImage &image, const ExamNumberIndex &numbers, const UnitOrder &order,
                         int groupPercent, const SubjectItems &data, ItemResults *out)
{
    SubjectComputation(image, numbers, order, groupPercent, data, out).run();
}

} // namespace tessarin
