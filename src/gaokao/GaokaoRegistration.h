#pragma once

#include "stats/AnalysisRun.h"

namespace tessarin {

// Adds the 新高考 analysis to the run (key gaokao, after the paper analysis)
// and its workbook 新高考分析表 to the export of all tables (only in an exam
// whose 新高考 tables were made). Called once at program start; a second call
// changes nothing.
void registerGaokao();
// The run's identity of the item.
RunItem gaokaoRunItem();

} // namespace tessarin
