#pragma once

namespace tessarin {

// Adds the chart kind 组合人数 to the chart window: a bar per 选科组合 of the
// region or of one school, in its 类别's colour, as 人数 or 占比. Called
// once at program start (by registerGaokaoWindows); a second call changes
// nothing.
void registerCombinationChartKind();

} // namespace tessarin
