#pragma once

#include "store/Status.h"

#include <QString>

namespace tessarin {

class Database;

// The SQL of the total of a score row `f` of Fszb: the sum of its subject
// columns to one decimal, missing when a score is missing. Refused when Fszb
// lacks a subject of the list.
Status totalScoreExpression(Database &db, QString *total);

} // namespace tessarin
