#pragma once

#include "store/Status.h"

namespace tessarin {

class ReportSection;

// The report's chapter 新高考分析, written only when the 新高考 tables were
// made. Per 类别: its totals (the region and the schools, or for a school's
// report the school and its classes, beside the region), the admission lines
// reached, and its 选科组合 with their chart; then per converted subject its
// 赋分区间 and the 等级人数 of the same units.
Status writeGaokaoChapter(ReportSection &out);

} // namespace tessarin
