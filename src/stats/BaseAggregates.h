#pragma once

#include "store/Status.h"
#include "store/Subjects.h"

namespace tessarin {

class Database;
class ExamSource;

// The per-class, per-subject aggregate every rate summary starts from: for
// every class record of Bjxxb with score rows and every subject, the class's
// head counts 学生基数 and 参评人数, its named score rows (参考人数), the sum
// of its scores (分数和, empty scores left out) and how many reached the
// excellent and the pass threshold (both inclusive).
//
// BBllyfb keeps the class name; JJllyfb (for the teacher summary) does not.
// Each is emptied and refilled; run inside the caller's transaction.
Status buildClassSubjectBase(Database &db, const SubjectList &subjects);
Status buildTeacherClassBase(Database &db, const SubjectList &subjects);
// The same from a run's exam image.
Status buildClassSubjectBaseFrom(ExamSource &source);
Status buildTeacherClassBaseFrom(ExamSource &source);

} // namespace tessarin
