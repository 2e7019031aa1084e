#pragma once

#include "stats/AnalysisRun.h"
#include "stats/DemoRegion.h"
#include "store/Status.h"

#include <QStringList>

namespace tessarin {

class Database;
class Session;

// The demo region with its whole analysis, as `tessarin-cli demo` and the
// main window's "载入演示数据" make it: the region (refused when the file
// holds subjects or scores), what the subsystems add to it
// (stats/DemoAdditions.h: quality's admission lines), the recount of 参考人数,
// then every analysis item, as the analysis window runs them with every item ticked. `progress`
// receives the text of each item; notes on empty results go to *notices.
Status loadDemoData(Database &db, const DemoRegionOptions &options, const ProgressFn &progress = {},
                    QStringList *notices = nullptr, DemoRegionSummary *summary = nullptr);
// The same on the session's file, followed by what the subsystems do with the
// analysed region (an archived earlier exam and the value-added evaluation
// against it), as the demo command and the main window's offer make it.
Status loadDemoData(Session &session, const DemoRegionOptions &options, const ProgressFn &progress = {},
                    QStringList *notices = nullptr, DemoRegionSummary *summary = nullptr);

} // namespace tessarin
