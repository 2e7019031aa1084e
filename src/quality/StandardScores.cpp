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
        m_sumOfSquares += static_cast<long double>(v) * v;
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

} // namespace tessarin
