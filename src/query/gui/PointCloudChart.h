#pragma once

#include "query/EstimateChartData.h"

class QChart;

namespace tessarin::charts {

// A cloud of points over two value axes, the groups in order (the first in
// grey, small; highlighted ones in colour, larger), with each fitted line
// drawn across the plot.
QChart *buildPointCloudChart(const PointCloud &data);

} // namespace tessarin::charts
