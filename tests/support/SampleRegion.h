#pragma once

#include "store/Database.h"
#include "store/Subjects.h"

#include <QStringList>
#include <QVariantList>

namespace tessarin::test {

// Builds small examination regions straight into a store: the subject list
// (Kmszb with its subject tables), class records and score rows.
class SampleRegion
{
  public:
    explicit SampleRegion(Database &db)
        : m_db(db)
    {
    }

    // Writes Kmszb and rebuilds Fszb, Bjxxb and the ranking tables.
    void setSubjects(const SubjectList &subjects);
    const SubjectList &subjects() const { return m_subjects; }

    // One class record; `teachers` in subject order (missing ones stay empty).
    // A null QVariant head count is a missing value.
    void addClass(const QString &school, const QString &className, const QVariant &enrolled, const QVariant &evaluated,
                  const QVariant &sat, const QStringList &teachers = {}, const QString &headTeacher = {});
    // One score row; `scores` in subject order, a null QVariant is an empty score.
    void addStudent(const QString &school, const QString &className, const QVariant &examNumber, const QVariant &name,
                    const QVariantList &scores);

  private:
    Database &m_db;
    SubjectList m_subjects;
    int m_classCount = 0;
};

// A subject with its full marks and thresholds.
Subject subject(const QString &name, int full, double excellent, double pass);

} // namespace tessarin::test
