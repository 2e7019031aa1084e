#pragma once

namespace tessarin {

// Adds the paper analysis's parts of the windows below it: its check box in
// the analysis window (chkItems), its chart kinds in the chart window, and
// the main window's items that open its two windows (数据录入 → 小题设置与小题分,
// and 试卷分析 beside 质量分析). Called once at program start (by
// registerSubsystems()); calling it again changes nothing.
void registerItemWindows();

} // namespace tessarin
