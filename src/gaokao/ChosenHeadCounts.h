#pragma once

#include "stats/SubjectHeadCounts.h"

namespace tessarin {

// The head counts of the 首选, 再选 and 选考 subjects per group of score rows
// from Xkb: the students whose choice names the subject, and those of them
// with a score. Nothing for any subject in an exam without 选科 settings, and
// nothing for the 必考 subjects. A 考号 counts on its first score row.
Status countChosenSubjects(Database &db, const ExamImage &image, ChosenSubjectCounts *out);

} // namespace tessarin
