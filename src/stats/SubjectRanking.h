#pragma once

#include "store/Status.h"
#include "store/Subjects.h"

namespace tessarin {

class Database;
class ExamSource;

// Rebuilds every <subject>单科排名表 from Fszb: one row per score row with the
// student's score, his rank in the class, the school and the region, and the
// class's teacher of the subject. Rows without 考号 take no rank and count for
// nobody; an empty score (缺考) takes no rank and counts for nobody either, and
// a row without a school or class has no rank in that scope. One transaction.
Status rankSubjectScores(Database &db, const SubjectList &subjects);
// The same from a run's exam image.
Status rankSubjectScoresFrom(ExamSource &source);

} // namespace tessarin
