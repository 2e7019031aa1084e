#pragma once

namespace tessarin {

// Adds the 新高考 item's box (chkGaokao) to the analysis window, the chart
// kinds 组合人数, 赋分对照 and 类别总分分布 to the chart window, and the menu
// items 数据录入 → 新高考选科设置 (frmXkSettings) and 新高考分析 (frmGaokao).
// Called once at program start; a second call changes nothing.
void registerGaokaoWindows();

} // namespace tessarin
