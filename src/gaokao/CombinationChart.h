#pragma once

#include "query/ColouredBars.h"
#include "store/Status.h"

#include <QString>

namespace tessarin {

class Database;

// The chart 组合人数: a bar per 选科组合 of the region or of one school, in
// its 类别's colour, read from Zhtjb (the 新高考 analysis).
struct CombinationChartRequest
{
    QString school;      // empty: the region (全片)
    QString category;    // empty: every 类别, side by side
    bool shares = false; // 占比 (of the scope's students with a 选科 row) in place of 人数
};

// The bars grouped by 类别 in the settings' order (物理类, 历史类; 综合),
// within one 类别 as Zhtjb lists them (人数 descending, then 组合 in subject
// order). Refused with a message to show: the 新高考 analysis not made, a
// school or 类别 without any 组合.
Status loadCombinationChart(Database &db, const CombinationChartRequest &request, ColouredBars *out);

} // namespace tessarin
