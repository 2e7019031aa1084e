/*
 * Fills a temporary store with subjects, classes and scores for tests. setUpSubjects() has to come
 * first, because it builds the tables whose column names insertClass() and insertScore() read to
 * place teachers and scores by position. Both hand their row to one shared INSERT helper with
 * bound values.
 */
#include "EditingData.h"

#include "store/Database.h"
#include "store/SqlIdentifier.h"
#include "store/SubjectSchema.h"

#include <gtest/gtest.h>

namespace tessarin::test {

namespace {

// Columns and values are paired by position, so both lists need the same length; two columns give
// VALUES (?,?). The table name goes in unquoted. A failure ends only this helper, and the caller
// goes on.
void insertRow(Database &db, const QString &table, const QStringList &columns, const QVariantList &values)
{
    QStringList quoted, marks;
    for (const QString &c : columns) {
        quoted << quoteIdentifier(c);
        marks << QStringLiteral("?");
    }
    Status s =
        db.exec(QStringLiteral("INSERT INTO %1(%2) VALUES (%3)").arg(table, quoted.join(','), marks.join(',')), values);
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
}

} // namespace

void setUpSubjects(TempStore &store, const SubjectList &subjects)
{
    Database &db = store.db();
    for (int i = 0; i < subjects.size(); ++i) {
        const Subject &s = subjects.at(i);
        // Codes count from 1 in list order. The limits are rounded to whole marks, so 89.5 is
        // stored as 90.
        insertRow(db, QStringLiteral("Kmszb"), {"科目代码", "科目名称", "科目满分", "优秀分数", "及格分数"},
                  {i + 1, s.name, s.full, qRound(s.excellent), qRound(s.pass)});
    }
    Status s = buildSubjectTables(db, subjects);
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
    // Comes last because the session reads back what was just stored.
    s = store.session().loadSubjects();
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
}

// The limits are 80 and 60 percent of full marks in each subject: 120 and 90 of 150, 80 and 60 of
// 100.
SubjectList threeSubjects()
{
    return {{QStringLiteral("语文"), 150, 120, 90},
            {QStringLiteral("数学"), 150, 120, 90},
            {QStringLiteral("英语"), 100, 80, 60}};
}

void insertClass(Database &db, const QString &number, const QString &school, const QString &className,
                 const QVariant &enrolled, const QVariant &evaluated, const QVariant &sat, const QStringList &teachers)
{
    QStringList columns{"序号", "学校", "班级", "学生基数", "参评人数", "参考人数"};
    QVariantList values{number, school, className, enrolled, evaluated, sat};
    const QStringList all = db.columnNames(QStringLiteral("Bjxxb"));
    // The six columns named above come first in the table, so teachers start at index 6. With
    // three subjects, entries 0 to 2 go to columns 6 to 8 and a fourth to 班主任. Surplus names are
    // dropped, and columns without a name are left out of the INSERT.
    for (int i = 0; i < teachers.size() && 6 + i < all.size(); ++i) {
        columns << all.at(6 + i);
        values << teachers.at(i);
    }
    insertRow(db, QStringLiteral("Bjxxb"), columns, values);
}

void insertScore(Database &db, const QString &school, const QString &className, const QString &examNumber,
                 const QVariant &name, const QVariantList &scores)
{
    QStringList columns{"学校", "班级", "考号", "姓名"};
    QVariantList values{school, className, examNumber, name};
    const QStringList all = db.columnNames(QStringLiteral("Fszb"));
    // Scores start after the four identifying columns: scores[0] goes to column 4. A null entry is
    // stored as NULL, and a list that is too short leaves the remaining columns unset.
    for (int i = 0; i < scores.size() && 4 + i < all.size(); ++i) {
        columns << all.at(4 + i);
        values << scores.at(i);
    }
    insertRow(db, QStringLiteral("Fszb"), columns, values);
}

} // namespace tessarin::test
