#pragma once

namespace tessarin {

// Adds the comparison with an earlier exam to the catalogues of the floors
// below it: its workbook of the export of all tables (进退步分析表, last, only
// when this file holds a comparison) and its chapter of the report (与上次考试
// 比较, last, only when there is a comparison). Called once at program start
// (by registerSubsystems()); calling it again changes nothing.
void registerComparison();

} // namespace tessarin
