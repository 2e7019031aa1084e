#pragma once

#include "stats/DemoRegion.h"
#include "store/Status.h"

namespace tessarin {

class Database;

// Makes a demo region just filled into a senior-high 新高考 region when
// options.gaokao names a mode (3+1+2 or 3+3; nothing otherwise): about 60 %
// 物理类 with the twelve 3+1+2 组合 in realistic shares (物化生 the largest),
// or three of the six 选考 subjects in 3+3; scores only in the chosen
// subjects, a few students absent in one of them; lines per 类别; Xkb.
Status fillDemoGaokao(Database &db, const DemoRegionOptions &options);

} // namespace tessarin
