#pragma once

namespace tessarin {

// Adds the 新高考 item's box (chkGaokao) to the analysis window and the chart
// kind 组合人数 to the chart window. Called once
// at program start; a second call changes nothing.
void registerGaokaoWindows();

} // namespace tessarin
