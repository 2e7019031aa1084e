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

// A stored value as the report prints it: a number of a decimal column with
// that column's decimals whether or not it is whole ("72.50", "1.00", "-12.00"
// in NUMERIC(5,2)), other numbers in their shortest form, texts as they are;
// empty for a missing value. `declaredType` is the column's type in its table.
QString formatStoredNumber(const QVariant &value, const QString &declaredType);

} // namespace tessarin
