#pragma once

#include <string>
#include <vector>

namespace tessarin {

// Each value's standard score Z = (x − mean) / σ, the mean and the population
// deviation σ taken over the values present, rounded half away from zero to
// two decimals. A missing value (NaN) has none; neither has any value when σ
// is 0 (fewer than two different values).
std::vector<double> standardScores(const std::vector<double> &values);

// The same taken within each group of equal `groups` texts (the 类别 of a
// 新高考 total); a value whose group text is empty has none.
std::vector<double> standardScoresWithin(const std::vector<double> &values, const std::vector<std::string> &groups);

} // namespace tessarin
