#pragma once

#include "stats/AnalysisRun.h"

namespace tessarin {

// Adds the 新高考 analysis to the run (key gaokao, after the paper analysis),
// its workbook 新高考分析表 to the export of all tables and its chapter
// 新高考分析 to the report (both only in an exam whose 新高考 tables were
// made). Called once at program start; a second call
// changes nothing.
void registerGaokao();
// The run's identity of the item.
RunItem gaokaoRunItem();

} // namespace tessarin
