#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace tessarin {
class Database;
}

namespace tessarin::test {

// Small regions for the statistics tests, written straight into the tables.

// Stores the subjects (name, full marks) in Kmszb and builds their tables.
void setSubjects(Database &db, const QList<QPair<QString, int>> &subjects);

struct ClassRecord
{
    QString school;
    QString className;
    QString headTeacher;
    QStringList teachers; // one per subject, in subject order (missing: empty)
    int enrolled = 60;
    int evaluated = 55;
    int sat = 50;
};
void addClass(Database &db, const ClassRecord &record);

// One score row: school, class, exam number and name may be missing (null),
// scores in subject order (null: no score).
void addStudent(Database &db, const QVariant &school, const QVariant &className, const QVariant &examNumber,
                const QVariant &name, const QVariantList &scores);

} // namespace tessarin::test
