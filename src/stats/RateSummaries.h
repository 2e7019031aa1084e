#pragma once

#include "stats/HeadCountBasis.h"
#include "store/Status.h"
#include "store/Subjects.h"

#include <QStringList>

namespace tessarin {

class Database;
class ExamSource;

// The "两率一分" of every subject (平均分, 优秀率, 及格率 with their ranks) per
// group: the whole region (Pllyfb), each school (Xllyfb), each class (Bllyfb)
// and each teacher within a school (Jllyfb, with the teacher's class list).
// Each refills its base aggregate and its table in one transaction: on failure
// the previous results stay whole. The divisor is the group's sum of the basis;
// a group whose sum is 0 or empty keeps empty values and is named in *notices.
Status calcRegionRates(Database &db, const SubjectList &subjects, HeadCountBasis basis, QStringList *notices = nullptr);
Status calcSchoolRates(Database &db, const SubjectList &subjects, HeadCountBasis basis, QStringList *notices = nullptr);
Status calcClassRates(Database &db, const SubjectList &subjects, HeadCountBasis basis, QStringList *notices = nullptr);
Status calcTeacherRates(Database &db, const SubjectList &subjects, HeadCountBasis basis,
                        QStringList *notices = nullptr);
// The same from a run's exam image.
Status calcRegionRatesFrom(ExamSource &source, HeadCountBasis basis, QStringList *notices = nullptr);
Status calcSchoolRatesFrom(ExamSource &source, HeadCountBasis basis, QStringList *notices = nullptr);
Status calcClassRatesFrom(ExamSource &source, HeadCountBasis basis, QStringList *notices = nullptr);
Status calcTeacherRatesFrom(ExamSource &source, HeadCountBasis basis, QStringList *notices = nullptr);

// Writes into Jllyfb.班级 each teacher's classes of the school as "[1班][3班]",
// in class-table order; a list longer than the column's 50 characters is cut
// after the last whole "[…]" that fits.
Status fillTeacherClassLists(Database &db, const SubjectList &subjects);

} // namespace tessarin
