#pragma once

#include "exchange/TableExport.h" // tableHasRows
#include "stats/AnalysisRun.h"
#include "store/Status.h"

#include <QString>

namespace tessarin {

class Database;

// Helpers of the readers of the result tables (charts, report).

// The refusal when the results of `item` are not there yet: names the item of
// the analysis window to run first.
Status missingResults(RunItem item);

// A stored two-decimal value as the query window shows it ("72.50"); empty
// for a missing value.
QString formatStoredNumber(const QVariant &value);

} // namespace tessarin
