#pragma once

#include "query/ColouredBars.h"

class QChart;

namespace tessarin::charts {

// A bar per category in its group's colour, its value above it, the groups
// in the legend (drawn by buildChart, ChartBuilder.h).
QChart *buildColouredBarChart(const ColouredBars &data);

} // namespace tessarin::charts
