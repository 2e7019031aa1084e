#pragma once

#include "store/Status.h"

namespace tessarin {

class Database;

// Recounts 参考人数 per class from the score rows: BBjxxb is emptied and filled
// with one row per class that has score rows (counting rows whose 姓名 is
// present), then every Bjxxb row takes its count, or a missing value when its
// class has no score row. One transaction.
Status syncActualCounts(Database &db);
Status applyActualCounts(Database &db);
// Both, in that order, in one transaction: what every caller runs.
Status recountActualCounts(Database &db);

// The statement that lists the classes breaking 学生基数 >= 参评人数 >= 参考人数
// (a comparison with a missing value is no breach).
QString headCountBreachQuery();
// Its condition alone, for statements that select other columns.
QString headCountBreachCondition();

} // namespace tessarin
