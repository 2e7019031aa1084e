#pragma once

#include "store/Status.h"
#include "store/Subjects.h"

#include <QStringList>

namespace tessarin {

class Database;
class ExamSource;

// The paper analysis of every subject that has item settings and item scores:
// the paper (Sjfxb), each item (Xtfxb), each item per school and class
// (Xtdwb), each option of the objective items with letters (Xxfxb), each
// 知识点 for the region, schools and classes (Zsdfxb), and the students whose
// subject score and 卷面分 disagree (Xtjcb). Fszb and every item table are
// read once; the sums are exact and every value is rounded half away from
// zero only when it is stored. The high and low groups take 区分比例 of the
// quality settings. Subjects without settings or item scores are left out
// and named in *notices. The six tables are replaced as a whole in one
// transaction: on failure the previous ones stay whole.
Status computeItems(Database &db, const SubjectList &subjects, QStringList *notices = nullptr);
// The same on a run's exam image.
Status computeItemsFrom(ExamSource &source, QStringList *notices = nullptr);

} // namespace tessarin
