#pragma once

#include <QString>

namespace tessarin {

// The 新高考 chart kinds of the chart window: 赋分对照 and 类别总分分布.
QString conversionChartKind();     // 赋分对照
QString categoryTotalsChartKind(); // 类别总分分布

// Registers both with the chart window's catalogue (query/gui/ChartKindExtension.h).
void registerGaokaoChartKinds();

} // namespace tessarin
