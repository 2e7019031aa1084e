#pragma once

#include <vector>

namespace tessarin {

// Each value's standard score Z = (x − mean) / σ, the mean and the population
// deviation σ taken over the values present, rounded half away from zero to
// two decimals. A missing value (NaN) has none; neither has any value when σ
// is 0 (fewer than two different values).
std::vector<double> standardScores(const std::vector<double> &values);

} // namespace tessarin
