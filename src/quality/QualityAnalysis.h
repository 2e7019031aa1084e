#pragma once

#include "store/Status.h"
#include "store/Subjects.h"

namespace tessarin {

class Database;
class ExamSource;

// The quality analysis of the exam, from the scores present (an empty score is
// absent and counts for nobody, never as 0): per subject and for the total,
// the region (Pzlfxb), every school (Xzlfxb) and every class (Bzlfxb) with
// count, mean, standard deviation, extremes, median, low scores, difficulty
// and discrimination, and for schools and classes the distance from the
// region's mean; every student's standard scores (Bzfb); per admission line
// how many reach it and who is just below it (Sxtjb, Ljsb).
//
// A school is a 学校 of the score rows, a class a 学校 and 班级 of them; rows
// whose school (class) is missing or empty count for the region (and the
// school) only, as they have no school (class) rank.
// Settings come from loadQualitySettings. All six tables are replaced in one
// transaction: on failure the previous ones stay whole.
Status computeQuality(Database &db, const SubjectList &subjects);
// The same from a run's exam image.
Status computeQualityFrom(ExamSource &source);

} // namespace tessarin
