#pragma once

#include "stats/HeadCountBasis.h"
#include "store/Status.h"
#include "store/Subjects.h"

#include <QStringList>

namespace tessarin {

class Database;
class ExamSource;

// The average total score (总分平均分: the sum of all subjects' scores per
// head of the basis) of each school (Xcprsb → Xzfsjfb) and of each class
// (Bcprsb → Bzfsjfb), ranked over the region. A group without any score in
// some subject has an empty average (no rank); a group whose basis is 0 or
// empty keeps an empty average and is named in *notices. One transaction each.
Status calcSchoolTotalAverages(Database &db, const SubjectList &subjects, HeadCountBasis basis,
                               QStringList *notices = nullptr);
Status calcClassTotalAverages(Database &db, const SubjectList &subjects, HeadCountBasis basis,
                              QStringList *notices = nullptr);
// The same from a run's exam image.
Status calcSchoolTotalAveragesFrom(ExamSource &source, HeadCountBasis basis, QStringList *notices = nullptr);
Status calcClassTotalAveragesFrom(ExamSource &source, HeadCountBasis basis, QStringList *notices = nullptr);

} // namespace tessarin
