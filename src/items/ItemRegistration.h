#pragma once

#include "stats/AnalysisRun.h"

namespace tessarin {

// Adds the paper analysis to the catalogues below it: the run's item `items`
// (after quality), export-all's 试卷分析表, the report's chapter 试卷分析 and
// the demo's item data. Called once at program start (by
// registerSubsystemCores()); calling it again changes nothing.
void registerItems();

// The run item of the paper analysis (registering it when needed).
RunItem itemsRunItem();

} // namespace tessarin
