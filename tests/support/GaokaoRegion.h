#pragma once

#include "store/Status.h"

namespace tessarin {
class Database;
}

namespace tessarin::test {

// A small 3+1+2 region, analysed for its totals, averages and the 新高考
// tables. One grade over every taker turns a raw score of 40 … 100 into the
// same 赋分 scale: 物理类 k01 410, k04 410, k02 230; 历史类 k03 415, k06 270;
// 一中 1班 k01 k02, 2班 k03; 二中 1班 k04 … k07. 戊 (k05) and 庚 (k07) have no
// Xkb row. Lines: 物理类 本科线 400, 历史类 本科线 400.
void fillGaokaoRegion(Database &db);

} // namespace tessarin::test
