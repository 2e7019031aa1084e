#pragma once

#include "TestData.h"

#include "store/Subjects.h"

#include <QVariantList>

namespace tessarin::test {

// Writes the subjects into Kmszb, builds Fszb, Bjxxb and the ranking tables
// from them and loads them into the session.
void setUpSubjects(TempStore &store, const SubjectList &subjects);
// 语文, 数学, 英语 with full marks 150, 150, 100.
SubjectList threeSubjects();

// Appends a class row; `teachers` fill the teacher columns and 班主任 in order.
void insertClass(Database &db, const QString &number, const QString &school, const QString &className,
                 const QVariant &enrolled, const QVariant &evaluated, const QVariant &sat = {},
                 const QStringList &teachers = {});
// Appends a score row; `scores` in subject order (null: missing).
void insertScore(Database &db, const QString &school, const QString &className, const QString &examNumber,
                 const QVariant &name, const QVariantList &scores);

} // namespace tessarin::test
