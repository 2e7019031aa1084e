#pragma once

#include "query/ItemChartData.h"
#include "store/Status.h"

namespace tessarin {

class Database;

// The 难度–区分度 chart of a subject's paper from Xtfxb: one point per item,
// labelled by its 题号, with guide lines at 区分度 0.2, 0.3, 0.4 and 难度 0.3
// and 0.7. Refused when the subject has no analysed items.
Status loadItemScatter(Database &db, const QString &subject, Scatter *out);

// A class's 得分率 per item (Xtdwb) beside the region's (Xtfxb). Refused when
// the class has no rows for the subject.
Status loadClassItemRates(Database &db, const QString &subject, const QString &school, const QString &className,
                          GroupedBars *out);

} // namespace tessarin
