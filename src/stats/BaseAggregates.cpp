#include "stats/BaseAggregates.h"

#include "stats/ExactDivision.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"
#include "store/SubjectSchema.h"

namespace tessarin {

namespace {

// One pass over the score rows gathers every subject at once: per class record
// the named rows and, per subject, the sum of scores in tenths and the two
// threshold counts. The per-subject rows are then read off this small table.
Status gatherClassAggregates(Database &db, const SubjectList &subjects)
{
    QStringList columns{QStringLiteral("c.rowid AS cls"), QStringLiteral("count(f.姓名) AS named")};
    QVariantList thresholds;
    for (qsizetype i = 0; i < subjects.size(); ++i) {
        const QString score = QStringLiteral("f.") + quoteIdentifier(subjects[i].name);
        columns << tenthsSumSql(score) + QStringLiteral(" AS sum%1").arg(i)
                << QStringLiteral("sum(CASE WHEN %1 >= ? THEN 1 ELSE 0 END) AS exc%2").arg(score).arg(i)
                << QStringLiteral("sum(CASE WHEN %1 >= ? THEN 1 ELSE 0 END) AS pas%2").arg(score).arg(i);
        thresholds << subjects[i].excellent << subjects[i].pass;
    }
    if (Status s = db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.class_aggregate")); !s)
        return s;
    return db.exec(QStringLiteral("CREATE TEMP TABLE class_aggregate AS SELECT ") + columns.join(QLatin1Char(',')) +
                       QStringLiteral(" FROM Fszb f INNER JOIN Bjxxb c ON f.班级 = c.班级 AND f.学校 = c.学校 "
                                      "GROUP BY c.rowid"),
                   thresholds);
}

Status fillBase(Database &db, const SubjectList &subjects, bool withClass)
{
    const QString table = withClass ? QStringLiteral("BBllyfb") : QStringLiteral("JJllyfb");
    if (Status s = db.exec(QStringLiteral("DELETE FROM ") + table); !s)
        return s;
    if (subjects.isEmpty())
        return Status::success();
    if (Status s = gatherClassAggregates(db, subjects); !s)
        return s;
    const QString classColumn = withClass ? QStringLiteral("班级,") : QString();
    const QString classValue = withClass ? QStringLiteral("c.班级,") : QString();
    for (qsizetype i = 0; i < subjects.size(); ++i) {
        const QString sql =
            QStringLiteral("INSERT INTO %1(学校,科目,任课教师,%2学生基数,参评人数,参考人数,分数和,优秀人数,及格人数) "
                           "SELECT c.学校, ?, c.%3, %4c.学生基数, c.参评人数, a.named, a.sum%5 / 10.0, a.exc%5, "
                           "a.pas%5 FROM temp.class_aggregate a INNER JOIN Bjxxb c ON c.rowid = a.cls ORDER BY c.rowid")
                .arg(table, classColumn, quoteIdentifier(subjectTeacherColumn(subjects[i].name)), classValue)
                .arg(i);
        if (Status s = db.exec(sql, {subjects[i].name}); !s)
            return s;
    }
    return db.exec(QStringLiteral("DROP TABLE temp.class_aggregate"));
}

} // namespace

Status buildClassSubjectBase(Database &db, const SubjectList &subjects)
{
    return fillBase(db, subjects, true);
}

Status buildTeacherClassBase(Database &db, const SubjectList &subjects)
{
    return fillBase(db, subjects, false);
}

} // namespace tessarin
