#pragma once

#include "stats/SubjectHeadCounts.h"

namespace tessarin {

// Who chose each 首选, 再选 and 选考 subject, from Xkb: the score rows of the
// students whose choice names the subject (a 考号 stands on its first score
// row). Nothing for any subject in an exam without 选科 settings, and nothing
// for the 必考 subjects. The run's 新高考 totals read them already: taken
// from there when given.
Status markChosenSubjects(Database &db, const ExamImage &image, const ExamTotals *runTotals, SubjectChoosers *out);

} // namespace tessarin
