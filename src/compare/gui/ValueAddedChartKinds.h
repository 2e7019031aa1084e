#pragma once

#include "query/gui/ChartKindExtension.h"

namespace tessarin {

// The value-added evaluation's chart kinds, after the comparison's at the end
// of the chart window's list: 入口–出口散点图, 增值排序图 and 等级转移表, each
// read from the last evaluation (compare/ValueAddedCharts.h).
std::vector<std::unique_ptr<ChartKindExtension>> makeValueAddedChartKinds(const AppContext &ctx, QWidget *parent,
                                                                          const ChartKindExtension::Changed &changed);

// The kinds' names as the chart window lists them.
QString valueAddedScatterKind();
QString valueAddedRankingKind();
QString valueAddedTransitionKind();

} // namespace tessarin
