#pragma once

#include "query/ConversionCurveData.h"

class QChart;

namespace tessarin::charts {

// The 赋分 of each distinct raw score as points joined by a line, with a
// dashed border between every two grades and each grade's name above its
// range. The line carries a hover text per whole raw score (its property
// "hoverTexts", indexed by the raw score rounded), the nearest point's.
QChart *buildConversionCurveChart(const ConversionCurve &data);

} // namespace tessarin::charts
