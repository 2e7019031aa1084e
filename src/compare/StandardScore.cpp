#include "compare/StandardScore.h"

#include "compare/ExamResults.h"
#include "store/TableLayout.h"

#include <cmath>

namespace tessarin {

std::vector<double> standardScores(const std::vector<double> &values)
{
    std::vector<double> scores(values.size(), kNoValue);
    double sum = 0;
    qint64 count = 0;
    for (const double v : values) {
        if (hasValue(v)) {
            sum += v;
            ++count;
        }
    }
    if (count == 0)
        return scores;
    const double mean = sum / double(count);
    double squares = 0; // two passes: no cancellation in the deviation
    for (const double v : values) {
        if (hasValue(v))
            squares += (v - mean) * (v - mean);
    }
    const double deviation = std::sqrt(squares / double(count));
    if (!(deviation > 0))
        return scores;
    for (size_t i = 0; i < values.size(); ++i) {
        if (hasValue(values[i]))
            scores[i] = roundHalfAwayFromZero((values[i] - mean) / deviation, 2);
    }
    return scores;
}

} // namespace tessarin
