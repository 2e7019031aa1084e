#pragma once

#include "store/Status.h"
#include "store/Subjects.h"

#include <QStringList>

namespace tessarin {

// What a subject list may hold. A subject name becomes a column of Fszb and of
// the total-score table, part of a Bjxxb column (<name>教师), part of table
// names (<name>单科排名表 …) and a worksheet name in the exports; the rules
// below keep every one of those usable.
inline constexpr int kMaxSubjects = 16;
inline constexpr int kMaxSubjectNameLength = 10; // 科目名称 varchar(10)
inline constexpr int kMaxFullMarks = 999;        // three digits; scores are NUMERIC(4,1)

// The fixed columns of the tables a subject name shapes; neither a name nor its
// teacher column may take one of them.
const QStringList &reservedSubjectColumns();

// One name on its own: not empty after trimming, no blank at either end, at
// most 10 characters, no character a worksheet name cannot hold
// (: \ / ? * [ ] and control characters), no apostrophe at either end (a
// worksheet name cannot start or end with one), no fixed column name, and a
// teacher column <name>教师 that is not a fixed column either.
Status validateSubjectName(const QString &name);

// One name among the names of the other subjects (the subject itself left
// out): the rules above, no duplicate, no name that differs from another only
// in the case of Latin letters (the database treats those as one column), and
// no name that equals another's teacher column or the other way round.
Status validateSubjectName(const QString &name, const QStringList &otherNames);

// Full marks 1…999; both thresholds whole numbers from 0 to the full marks.
Status validateSubjectNumbers(const Subject &subject);

// A whole list, as the subject window's confirm and the workbook import need
// it: at most 16 subjects, every name valid among the others, numbers sane.
// An empty list passes (callers that need subjects say so themselves).
Status validateSubjectList(const SubjectList &subjects);

// A threshold from the full marks and a percentage: full × pct × 0.01 to the
// nearest whole number, halves away from zero (150 at 85 % → 128).
int subjectThreshold(int fullMarks, int percent);

// A subject with both thresholds computed from the percentages.
Subject makeSubject(const QString &name, int fullMarks, int excellentPercent, int passPercent);

} // namespace tessarin
