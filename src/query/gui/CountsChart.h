#pragma once

#include "query/EstimateChartData.h"

class QChart;

namespace tessarin::charts {

// A table of counts: one shaded square per cell (the darker, the more), its
// count written in it, the row labels down the left and the column labels
// along the bottom.
QChart *buildShadedCountsChart(const ShadedCounts &data);

} // namespace tessarin::charts
