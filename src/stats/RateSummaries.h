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
// Each refills its table, and the base aggregate it reads (BBllyfb, or
// JJllyfb for the teachers), in one transaction: on failure the previous
// results stay whole. The divisor is the group's sum of the basis; a group
// whose sum is 0 or empty keeps empty values and is named in *notices.
//
// Groups are numbered in the order of their keys (学校, 科目, then 班级 and
// 任课教师), texts compared by their bytes and a missing one first; each value
// goes through six decimals to two, halves away from zero; ranks follow the
// statistics' ranking rule (Ranking.h) among the subjects (Pllyfb) or within
// each subject. A teacher's class list names every class of the teacher in
// the school, with or without scores, in class-table order, as "[1班][3班]";
// a list longer than the column's 50 characters is cut after the last whole
// "[…]" that fits.
Status calcRegionRates(Database &db, const SubjectList &subjects, HeadCountBasis basis, QStringList *notices = nullptr);
Status calcSchoolRates(Database &db, const SubjectList &subjects, HeadCountBasis basis, QStringList *notices = nullptr);
Status calcClassRates(Database &db, const SubjectList &subjects, HeadCountBasis basis, QStringList *notices = nullptr);
Status calcTeacherRates(Database &db, const SubjectList &subjects, HeadCountBasis basis,
                        QStringList *notices = nullptr);
// The same from a run's exam image: the base is summed once per run, and
// BBllyfb written by the first of the region, school and class items only.
Status calcRegionRatesFrom(ExamSource &source, HeadCountBasis basis, QStringList *notices = nullptr);
Status calcSchoolRatesFrom(ExamSource &source, HeadCountBasis basis, QStringList *notices = nullptr);
Status calcClassRatesFrom(ExamSource &source, HeadCountBasis basis, QStringList *notices = nullptr);
Status calcTeacherRatesFrom(ExamSource &source, HeadCountBasis basis, QStringList *notices = nullptr);

} // namespace tessarin
