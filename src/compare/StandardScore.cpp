/*
 * Computes standard scores over a whole list or separately within groups; the grouped form gathers
 * each group's values, passes them to standardScores and writes the results back to their original
 * positions.
 */
#include "compare/StandardScore.h"

#include "compare/ExamResults.h"
#include "quality/StandardScores.h"
#include "stats/ExamImage.h"
#include "store/TableLayout.h"

#include <cmath>
#include <unordered_map>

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
    // Values 60, 70 and 80 have mean 70 and σ 8.165, so they score -1.22, 0 and 1.22; the factor
    // 10 cancels out in the quotient.
    const ScoreSpread spread(tenths);
    std::vector<double> scores(values.size(), kNoValue);
    for (size_t i = 0; i < values.size(); ++i) {
        if (const std::optional<double> z = spread.standardScore(tenths[i]))
            scores[i] = roundHalfAwayFromZero(*z, 2);
    }
    return scores;
}

std::vector<double> standardScoresWithin(const std::vector<double> &values, const std::vector<std::string> &groups)
{
    std::unordered_map<std::string, std::vector<size_t>> members;
    for (size_t i = 0; i < values.size(); ++i) {
        // `groups` must be at least as long as `values`.
        if (!groups[i].empty())
            members[groups[i]].push_back(i);
    }
    std::vector<double> scores(values.size(), kNoValue);
    for (const auto &[group, rows] : members) {
        std::vector<double> own;
        own.reserve(rows.size());
        for (const size_t i : rows)
            own.push_back(values[i]);
        // With values 500, 600, 550 in groups A, B, A, rows 0 and 2 get -1 and 1, and B's single
        // value gets none.
        const std::vector<double> z = standardScores(own);
        for (size_t k = 0; k < rows.size(); ++k)
            scores[rows[k]] = z[k];
    }
    return scores;
}

} // namespace tessarin
