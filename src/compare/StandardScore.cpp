#include "compare/StandardScore.h"

#include "compare/ExamResults.h"
#include "quality/StandardScores.h"
#include "stats/ExamImage.h"
#include "store/TableLayout.h"

#include <cmath>

namespace tessarin {

std::vector<double> standardScores(const std::vector<double> &values)
{
    // Totals carry at most one decimal: in tenths they take the quality
    // analysis's spread, so both give a student the same standard score.
    std::vector<qint32> tenths(values.size(), kNoScore);
    for (size_t i = 0; i < values.size(); ++i) {
        if (hasValue(values[i]))
            tenths[i] = qint32(std::llround(values[i] * 10));
    }
    const ScoreSpread spread(tenths);
    std::vector<double> scores(values.size(), kNoValue);
    for (size_t i = 0; i < values.size(); ++i) {
        if (const std::optional<double> z = spread.standardScore(tenths[i]))
            scores[i] = roundHalfAwayFromZero(*z, 2);
    }
    return scores;
}

} // namespace tessarin
