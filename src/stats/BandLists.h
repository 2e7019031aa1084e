#pragma once

#include "store/RecordSet.h"
#include "store/Status.h"

namespace tessarin {

class Database;

// The band settings as the analysis window lists them, each in its grid.

// Fdxsb by 分段号: 分段号, 分段系数.
Status listBandCoefficients(Database &db, RecordSet *rows);
// Zffdfsb by 分段号: 分段号, 分段分数.
Status listTotalBandPoints(Database &db, RecordSet *rows);
// Fdb as stored: 科目 and one band score column per coefficient; no columns
// and no rows while Fdb has not been generated.
Status listBandScores(Database &db, RecordSet *rows);

// What opening the analysis window does for the subject bands: when
// coefficients are stored but Fdb is missing, Fdb and the count tables are
// generated. Fewer than two coefficients define no band and are left for the
// user to complete; `generated` tells whether the tables were made.
Status generateMissingBandScoreTables(Database &db, bool *generated = nullptr);

} // namespace tessarin
