/*
 * Builds a region row by row for tests, remembering the subjects and the number of classes added
 * so far. setSubjects() must come first: it creates the tables, and the other two methods lay out
 * their rows by the list it keeps. Each row names or fills all subject columns, with NULL where
 * the caller gave nothing.
 */
#include "SampleRegion.h"

#include "store/SqlIdentifier.h"
#include "store/SubjectSchema.h"

#include <gtest/gtest.h>

namespace tessarin::test {

namespace {

// Records a failure with the database's message and lets the test continue.
void check(const Status &s)
{
    EXPECT_TRUE(s.ok()) << s.message().toStdString();
}

// Stores a teacher who was not given as NULL rather than as an empty text.
QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

Subject subject(const QString &name, int full, double excellent, double pass)
{
    return Subject{name, full, excellent, pass};
}

void SampleRegion::setSubjects(const SubjectList &subjects)
{
    // Kept so that later rows match the tables built below.
    m_subjects = subjects;
    check(m_db.exec(QStringLiteral("DELETE FROM Kmszb")));
    int code = 0;
    // Codes count from 1. The limits lose their fraction here, so 85.5 is stored as 85, while the
    // table builder gets the list with its fractions.
    for (const Subject &s : subjects)
        check(m_db.exec(QStringLiteral("INSERT INTO Kmszb VALUES (?, ?, ?, ?, ?)"),
                        {++code, s.name, s.full, int(s.excellent), int(s.pass)}));
    check(buildSubjectTables(m_db, subjects));
}

void SampleRegion::addClass(const QString &school, const QString &className, const QVariant &enrolled,
                             const QVariant &evaluated, const QVariant &sat, const QStringList &teachers,
                             const QString &headTeacher)
{
    QStringList columns{QStringLiteral("序号"),     QStringLiteral("学校"),     QStringLiteral("班级"),
                        QStringLiteral("学生基数"), QStringLiteral("参评人数"), QStringLiteral("参考人数"),
                        QStringLiteral("班主任")};
    // The class number is a running count stored as text, "1" for the first class. It goes on
    // counting if the subjects are set again.
    QVariantList values{QString::number(++m_classCount), school, className, enrolled, evaluated, sat,
                        textOrNull(headTeacher)};
    // Runs over the subjects, not the teachers, so surplus names are ignored. With three subjects
    // and one teacher, the other two columns are written as NULL.
    for (qsizetype i = 0; i < m_subjects.size(); ++i) {
        columns << subjectTeacherColumn(m_subjects[i].name);
        values << (i < teachers.size() ? textOrNull(teachers[i]) : QVariant());
    }
    QStringList quotedColumns;
    for (const QString &c : columns)
        quotedColumns << quoteIdentifier(c);
    check(m_db.exec(QStringLiteral("INSERT INTO Bjxxb(%1) VALUES (%2)")
                        .arg(quotedColumns.join(QLatin1Char(',')),
                             QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                    values));
}

void SampleRegion::addStudent(const QString &school, const QString &className, const QVariant &examNumber,
                               const QVariant &name, const QVariantList &scores)
{
    // This INSERT names no columns, so the values must match Fszb in number and order: four
    // identifying values, then one for each subject. Three subjects give seven placeholders. A
    // short score list is therefore filled up with NULL, and surplus scores are dropped.
    QVariantList values{school, className, examNumber, name};
    for (qsizetype i = 0; i < m_subjects.size(); ++i)
        values << (i < scores.size() ? scores[i] : QVariant());
    check(m_db.exec(QStringLiteral("INSERT INTO Fszb VALUES (%1)")
                        .arg(QStringList(values.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                    values));
}

} // namespace tessarin::test
