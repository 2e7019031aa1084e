#pragma once

#include "query/EstimateChartData.h"

class QChart;

namespace tessarin::charts {

// Estimates from left to right, each a point with its interval as an upright
// bar, coloured by its judgement, the second estimate (the shrunken value) a
// square beside it, and 0 marked across the plot.
QChart *buildEstimatesChart(const RankedEstimates &data);

} // namespace tessarin::charts
