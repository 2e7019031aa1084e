#pragma once

#include "store/Status.h"

namespace tessarin {

class Database;
class ExamSource;

// Recounts 参考人数 per class from the score rows: BBjxxb is emptied and filled
// with one row per class record (序号, 学校, 班级) that has score rows, counting
// the rows of its school and class whose 姓名 is present (in the order of
// those three keys), then every Bjxxb row whose count differs takes the count
// of the first BBjxxb row of its school and class, or a missing value when its
// class has no score row. One transaction: on failure nothing changes.
Status recountActualCounts(Database &db);
// The same from a run's exam image, which the run's items then compute from.
// Scores the image refuses do not stop the recount: it needs only the names.
Status recountActualCountsFrom(ExamSource &exam);

// The statement that lists the classes breaking 学生基数 >= 参评人数 >= 参考人数
// (a comparison with a missing value is no breach).
QString headCountBreachQuery();
// Its condition alone, for statements that select other columns.
QString headCountBreachCondition();

} // namespace tessarin
