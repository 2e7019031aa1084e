#pragma once

#include <QtGlobal>

#include <optional>
#include <vector>

namespace tessarin {

// The spread of one column of scores (or totals) over the rows where it is
// present, and the standard score it gives each value:
//
//     Z = (score − mean) / population standard deviation
//
// with mean and deviation over the present values only (an empty value
// counts for nobody). Values are in tenths of a mark; kNoScore (ExamImage.h)
// marks an empty one. The sums are kept in whole tenths, so a deviation of 0
// is recognised exactly and Z carries no error from the order of summing.
class ScoreSpread
{
  public:
    ScoreSpread() = default;
    // Over every present value of `tenths`.
    explicit ScoreSpread(const std::vector<qint32> &tenths);
    // Over the values from `begin` to `end`.
    ScoreSpread(const qint32 *begin, const qint32 *end);

    qint64 count() const { return m_count; }
    // The sum, lowest and highest present value, in tenths (0 without any).
    qint64 sumTenths() const { return m_sum; }
    qint32 lowest() const { return m_lowest; }
    qint32 highest() const { return m_highest; }
    // False when no value is present or all present values are equal.
    bool hasDeviation() const { return m_count > 0 && m_lowest != m_highest; }
    // In marks; meaningful only when count() > 0.
    double mean() const;
    double deviation() const;

    // The standard score of a value in tenths; empty for an empty value or
    // when the deviation is 0. Unrounded.
    std::optional<double> standardScore(qint32 tenths) const;

  private:
    qint64 m_count = 0;
    qint64 m_sum = 0;
    // Σx², exact for the scores of any real exam (see the constructor).
    long double m_sumOfSquares = 0;
    // √(n·Σx² − (Σx)²): n times the deviation in tenths. The difference is
    // exact in long double for any region this program holds.
    long double m_root = 0;
    qint32 m_lowest = 0;
    qint32 m_highest = 0;
};

// The standard score of every value one column can take, as the standard
// score table shows it: Z rounded to hundredths, halves away from zero. A
// lookup per student instead of a division and a rounding.
class StandardScoreTable
{
  public:
    StandardScoreTable() = default;
    explicit StandardScoreTable(const ScoreSpread &spread);

    // In hundredths; empty for an empty value or when the deviation is 0.
    std::optional<qint64> shown(qint32 tenths) const
    {
        const qint64 at = qint64(tenths) - m_lowest;
        if (at >= 0 && at < qint64(m_shown.size()))
            return m_shown[size_t(at)];
        return computed(tenths);
    }
    // The largest size of a value shown for the column's own values.
    qint64 largest() const { return m_largest; }

  private:
    std::optional<qint64> computed(qint32 tenths) const;

    ScoreSpread m_spread;
    qint32 m_lowest = 0;
    std::vector<qint64> m_shown; // from the lowest present value to the highest
    qint64 m_largest = 0;
};

} // namespace tessarin
