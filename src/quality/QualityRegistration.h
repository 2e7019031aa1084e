#pragma once

#include "stats/AnalysisRun.h"

namespace tessarin {

// Adds the quality analysis to the catalogues of the floors below it: its
// item of the analysis run (质量分析指标, key "quality", after every item of
// the run's own), its workbook of the export of all tables (质量分析表, after
// 单科分段人数统计表), its chapter of the report (上线与临界生, after 总分分析)
// with the quality indicators in each subject's section, and its admission
// lines in the demo region. Called once at program start (by
// registerSubsystems()); calling it again changes nothing.
void registerQuality();

// The quality analysis's item of the run; registers it first when needed.
RunItem qualityRunItem();

} // namespace tessarin
