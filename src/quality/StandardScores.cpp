#include "quality/StandardScores.h"

#include "stats/ExactDivision.h"
#include "stats/ExamImage.h"
#include "store/TableLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessarin {

ScoreSpread::ScoreSpread(const std::vector<qint32> &tenths)
    : ScoreSpread(tenths.data(), tenths.data() + tenths.size())
{
}

ScoreSpread::ScoreSpread(const qint32 *begin, const qint32 *end)
{
    // One pass in whole numbers, without branches; a score has a few thousand
    // tenths at most, so Σx² fits 64 bits many times over.
    qint64 count = 0;
    qint64 sum = 0;
    quint64 squares = 0; // wraps only in the case handled below
    qint32 lowest = std::numeric_limits<qint32>::max();
    qint32 highest = std::numeric_limits<qint32>::min();
    for (const qint32 *p = begin; p != end; ++p) {
        const bool present = *p != kNoScore;
        const qint32 v = present ? *p : 0;
        count += present;
        sum += v;
        squares += quint64(qint64(v) * v);
        lowest = std::min(lowest, present ? v : std::numeric_limits<qint32>::max());
        highest = std::max(highest, present ? v : std::numeric_limits<qint32>::min());
    }
    if (count == 0)
        return;
    m_count = count;
    m_sum = sum;
    m_lowest = lowest;
    m_highest = highest;
    const WideInt largest = std::max(-WideInt(lowest), WideInt(highest));
    if (WideInt(count) * largest * largest <= std::numeric_limits<qint64>::max()) {
        m_sumOfSquares = static_cast<long double>(squares);
    } else {
        // Absurd scores (the image takes up to 10⁷ marks): summed in long
        // double, which keeps their size though no longer every digit.
        m_sumOfSquares = 0;
        for (const qint32 *p = begin; p != end; ++p) {
            if (*p != kNoScore)
                m_sumOfSquares += static_cast<long double>(*p) * *p;
        }
    }
    if (hasDeviation())
        m_root = std::sqrt(m_count * m_sumOfSquares - static_cast<long double>(m_sum) * m_sum);
}

double ScoreSpread::mean() const
{
    return m_count == 0 ? 0.0 : double(static_cast<long double>(m_sum) / m_count / 10);
}

double ScoreSpread::deviation() const
{
    return hasDeviation() ? double(m_root / m_count / 10) : 0.0;
}

std::optional<double> ScoreSpread::standardScore(qint32 tenths) const
{
    if (tenths == kNoScore || !hasDeviation())
        return std::nullopt;
    // (x − S/n) / (√scaled / n) = (n·x − S) / √scaled, all in tenths.
    return double((m_count * static_cast<long double>(tenths) - m_sum) / m_root);
}

StandardScoreTable::StandardScoreTable(const ScoreSpread &spread)
    : m_spread(spread)
    , m_lowest(spread.lowest())
{
    if (!spread.hasDeviation())
        return;
    m_shown.resize(size_t(qint64(spread.highest()) - spread.lowest() + 1));
    for (size_t i = 0; i < m_shown.size(); ++i) {
        m_shown[i] = *computed(qint32(m_lowest + qint64(i)));
        m_largest = std::max(m_largest, m_shown[i] < 0 ? -m_shown[i] : m_shown[i]);
    }
}

std::optional<qint64> StandardScoreTable::computed(qint32 tenths) const
{
    const std::optional<double> z = m_spread.standardScore(tenths);
    if (!z)
        return std::nullopt;
    // Rounded as its decimal text reads, like every stored value: a Z of
    // 0.285 is a half for the reader, though binary holds it just below. Once
    // per value a column can take, so the cost does not count.
    return std::llround(roundHalfAwayFromZero(*z, 2) * 100);
}

} // namespace tessarin
