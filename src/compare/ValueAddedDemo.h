#pragma once

#include "stats/DemoRegion.h"
#include "store/Status.h"

namespace tessarin {

class Session;

// The demo's earlier exam: the analysed region archived as "演示上次考试",
// whose scores are then moved back by an effect of each school and class
// (and a little noise) and analysed again, so that the current exam shows
// schools and classes that gained more or less than their students' earlier
// scores predicted; then the value-added evaluation against it. The current
// exam's tables are left as they are; the evaluation's are added.
QString demoEarlierExamName();
Status addValueAddedDemo(Session &session, const DemoRegionOptions &options);

} // namespace tessarin
