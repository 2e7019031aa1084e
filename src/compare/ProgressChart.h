#pragma once

#include "query/ChartData.h"

namespace tessarin {

// The chart kind "进退步": the 排名进退 or 比均率进退 of the schools (Xjtb) or
// of one school's classes (Bjtb) in one subject or the total, read from the
// last comparison, best first (empty values last). Each bar's rank is its
// group's rank in this exam. Between two 新高考 exams the total draws one
// series per 类别 (its rows 物理类总分 …), the groups in the order of 总分.
enum class ProgressMeasure { RankChange, RatioChange };

struct ProgressRequest
{
    QString subject; // empty: 总分
    bool classesOfSchool = false;
    QString school; // for classesOfSchool
    ProgressMeasure measure = ProgressMeasure::RankChange;
};

// Refused with a message that says to compare first when there is no comparison.
Status loadProgressChart(Database &db, const ProgressRequest &request, Comparison *out);

} // namespace tessarin
