#pragma once

#include "ExportData.h"
#include "TestData.h"

namespace tessarin::test {

struct ExamStudent
{
    const char *number, *name, *school, *cls;
    QVariantList scores; // in subject order; a null QVariant is an empty score
};

struct ExamClass
{
    const char *school, *cls;
    QStringList teachers;
    const char *head;
};

// Fills `db` with one exam and runs the analysis that a comparison reads
// (rates, total averages, total and subject ranks). Head counts are the
// students present, so every average is the plain mean.
void fillExam(Database &db, const SubjectList &subjects, const QList<ExamClass> &classes,
              const QList<ExamStudent> &students);

// Two small exams of the same region, analysed, for the comparison tests.
// The earlier one has 语文, 数学 and 物理; this one 语文 and 数学. Between them:
// changed scores, 孙八 renamed 孙捌 (same 考号 006), 钱七 only in the earlier
// exam, 郑十一 and 冯十二 (school 三中, new) only in this one, 考号 007 twice in
// this exam (周九, 吴十), and 王五 moved from 2班 to 1班 of 一中. Head counts are
// the students present, so every average is the plain mean.
class TwoExams
{
  public:
    TwoExams();

    TempStore &current() { return m_current; }
    TempStore &earlier() { return m_earlier; }
    QString earlierPath() { return m_earlier.session().databasePath(); }

  private:
    TempStore m_current;
    TempStore m_earlier;
};

// The rows of `sql` with their values joined by "|": numbers in their shortest
// form (67, 82.5, -0.63), an empty value as nothing.
QStringList rowTexts(Database &db, const QString &sql);

} // namespace tessarin::test
