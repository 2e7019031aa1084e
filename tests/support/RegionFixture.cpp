/*
 * Writes small regions straight into the database for tests that need exact figures. Its functions
 * keep no state between calls: addClass() and addStudent() read the subjects from Kmszb again each
 * time to find their columns, so setSubjects() has to run before them. A failed statement marks
 * the test as failed without stopping it.
 */
#include "RegionFixture.h"

#include "store/Database.h"
#include "store/SqlIdentifier.h"
#include "store/SubjectSchema.h"
#include "store/Subjects.h"

#include <gtest/gtest.h>

namespace tessarin::test {

namespace {

void expectOk(const Status &s)
{
    EXPECT_TRUE(s.ok()) << s.message().toStdString();
}

// Builds the statement with one placeholder for each column, so the values must be bound in the
// order of the columns. Two columns end in VALUES(?,?).
QString insertSql(const QString &table, const QStringList &columns)
{
    QStringList quoted;
    for (const QString &c : columns)
        quoted << quoteIdentifier(c);
    return QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
        .arg(quoteIdentifier(table), quoted.join(QLatin1Char(',')),
             QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
}

SubjectList subjectsOf(Database &db)
{
    SubjectList subjects;
    expectOk(loadSubjects(db, &subjects));
    return subjects;
}

} // namespace

void setSubjects(Database &db, const QList<QPair<QString, int>> &subjects)
{
    // Clears the earlier subjects first, so the list replaces them and the codes start at 1 again.
    expectOk(db.exec(QStringLiteral("DELETE FROM Kmszb")));
    int code = 0;
    // The limits are 80 and 60 percent in whole-number arithmetic, cut off rather than rounded:
    // full marks of 150 give 120 and 90, 72 give 57 and 43. The values go in by position, without
    // column names.
    for (const auto &[name, full] : subjects)
        expectOk(db.exec(QStringLiteral("INSERT INTO Kmszb VALUES(?, ?, ?, ?, ?)"),
                         {++code, name, full, full * 8 / 10, full * 6 / 10}));
    // Builds from the list as read back from Kmszb, the same one the other functions will see.
    expectOk(buildSubjectTables(db, subjectsOf(db)));
}

void addClass(Database &db, const ClassRecord &record)
{
    const SubjectList subjects = subjectsOf(db);
    RecordSet count;
    // The next number comes from the rows present: 1 in an empty table, 3 when two classes are
    // stored.
    expectOk(db.query(QStringLiteral("SELECT count(*) + 1 FROM Bjxxb"), {}, &count));
    const QString number = count.text(0, 0);
    QStringList columns{QStringLiteral("序号"),     QStringLiteral("学校"),     QStringLiteral("班级"),
                        QStringLiteral("学生基数"), QStringLiteral("参评人数"), QStringLiteral("参考人数"),
                        QStringLiteral("班主任")};
    // In the order of the columns above. An empty head teacher becomes NULL.
    QVariantList values{number,
                        record.school,
                        record.className,
                        record.enrolled,
                        record.evaluated,
                        record.sat,
                        record.headTeacher.isEmpty() ? QVariant() : QVariant(record.headTeacher)};
    // Stops at the shorter list: surplus teachers are ignored, and subjects without an entry are
    // left out of the INSERT. Names are bound as given, without the change to NULL made for the
    // head teacher.
    for (qsizetype j = 0; j < subjects.size() && j < record.teachers.size(); ++j) {
        columns << subjectTeacherColumn(subjects[j].name);
        values << record.teachers[j];
    }
    expectOk(db.exec(insertSql(QStringLiteral("Bjxxb"), columns), values));
}

void addStudent(Database &db, const QVariant &school, const QVariant &className, const QVariant &examNumber,
                const QVariant &name, const QVariantList &scores)
{
    const SubjectList subjects = subjectsOf(db);
    QStringList columns{QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("考号"), QStringLiteral("姓名")};
    QVariantList values{school, className, examNumber, name};
    // The scores go by subject name, in subject order. With two subjects and one score the second
    // column is not mentioned and stays unset; a null score is bound as NULL.
    for (qsizetype j = 0; j < subjects.size() && j < scores.size(); ++j) {
        columns << subjects[j].name;
        values << scores[j];
    }
    expectOk(db.exec(insertSql(QStringLiteral("Fszb"), columns), values));
}

} // namespace tessarin::test
