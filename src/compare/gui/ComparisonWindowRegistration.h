#pragma once

namespace tessarin {

// Adds the comparison's parts of the windows below it: its chart kinds
// (进退步 and 历次趋势, after 分段结构 and at the end of the chart window's
// list; the value-added evaluation's 入口–出口散点图, 增值排序图 and 等级转移表
// after them). The menu items that open the comparison's own windows are the main
// window's. Called once at program start (by registerSubsystems()); calling
// it again changes nothing.
void registerComparisonWindows();

} // namespace tessarin
