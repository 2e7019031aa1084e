#include "quality/StandardScores.h"

#include "stats/ExamImage.h"

#include <algorithm>
#include <cmath>

namespace tessarin {

ScoreSpread::ScoreSpread(const std::vector<qint32> &tenths)
    : ScoreSpread(tenths.data(), tenths.data() + tenths.size())
{
}

ScoreSpread::ScoreSpread(const qint32 *begin, const qint32 *end)
{
    for (const qint32 *p = begin; p != end; ++p) {
        const qint32 v = *p;
        if (v == kNoScore)
            continue;
        if (m_count == 0) {
            m_lowest = v;
            m_highest = v;
        }
        m_lowest = std::min(m_lowest, v);
        m_highest = std::max(m_highest, v);
        ++m_count;
        m_sum += v;
        m_sumOfSquares += (long double)(v)*v;
    }
}

double ScoreSpread::mean() const
{
    return m_count == 0 ? 0.0 : double((long double)(m_sum) / m_count / 10);
}

// n·Σx² − (Σx)² is n² times the variance in tenths²; it is exact in long
// double for any region this program holds.
double ScoreSpread::deviation() const
{
    if (!hasDeviation())
        return 0.0;
    const long double n = m_count;
    const long double scaled = n * m_sumOfSquares - (long double)(m_sum)*m_sum;
    return double(std::sqrt(scaled) / n / 10);
}

std::optional<double> ScoreSpread::standardScore(qint32 tenths) const
{
    if (tenths == kNoScore || !hasDeviation())
        return std::nullopt;
    const long double n = m_count;
    const long double scaled = n * m_sumOfSquares - (long double)(m_sum)*m_sum;
    // (x − S/n) / (√scaled / n) = (n·x − S) / √scaled, all in tenths.
    return double((n * tenths - m_sum) / std::sqrt(scaled));
}

} // namespace tessarin
