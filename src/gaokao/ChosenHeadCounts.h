#pragma once

#include "stats/SubjectHeadCounts.h"

namespace tessarin {

// Who chose each 首选, 再选 and 选考 subject, from Xkb: the score rows of the
// students whose choice names the subject (a 考号 stands on its first score
// row). Nothing for any subject in an exam without 选科 settings, and nothing
// for the 必考 subjects.
Status markChosenSubjects(Database &db, const ExamImage &image, SubjectChoosers *out);

} // namespace tessarin
