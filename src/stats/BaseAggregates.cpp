#include "stats/BaseAggregates.h"

#include "stats/ExamImage.h"
#include "stats/ScoreGroups.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"
#include "store/SubjectSchema.h"

namespace tessarin {

namespace {

Status fillBase(ExamSource &source, bool withClass)
{
    Database &db = source.db();
    const SubjectList &subjects = source.subjects();
    const QString table = withClass ? QStringLiteral("BBllyfb") : QStringLiteral("JJllyfb");
    if (Status s = db.exec(QStringLiteral("DELETE FROM ") + table); !s)
        return s;
    if (subjects.isEmpty())
        return Status::success();
    const ExamImage *image = nullptr;
    if (Status s = source.image(&image); !s)
        return s;
    // The sums of every school and class of the score rows, each taken by the
    // class records of that school and class.
    if (Status s = writeScoreGroups(db, *image); !s)
        return s;
    const QString classColumn = withClass ? QStringLiteral("班级,") : QString();
    const QString classValue = withClass ? QStringLiteral("c.班级,") : QString();
    for (qsizetype i = 0; i < subjects.size(); ++i) {
        const QString sql =
            QStringLiteral("INSERT INTO %1(学校,科目,任课教师,%2学生基数,参评人数,参考人数,分数和,优秀人数,及格人数) "
                           "SELECT c.学校, ?, c.%3, %4c.学生基数, c.参评人数, a.named, a.sum%5 / 10.0, a.exc%5, "
                           "a.pas%5 FROM temp.score_groups a INNER JOIN Bjxxb c ON a.班级 = c.班级 AND a.学校 = c.学校 "
                           "ORDER BY c.rowid")
                .arg(table, classColumn, quoteIdentifier(subjectTeacherColumn(subjects[i].name)), classValue)
                .arg(i);
        if (Status s = db.exec(sql, {subjects[i].name}); !s)
            return s;
    }
    return db.exec(QStringLiteral("DROP TABLE temp.score_groups"));
}

} // namespace

Status buildClassSubjectBase(Database &db, const SubjectList &subjects)
{
    ExamSource source(db, subjects);
    return fillBase(source, true);
}

Status buildClassSubjectBaseFrom(ExamSource &source)
{
    return fillBase(source, true);
}

Status buildTeacherClassBase(Database &db, const SubjectList &subjects)
{
    ExamSource source(db, subjects);
    return fillBase(source, false);
}

Status buildTeacherClassBaseFrom(ExamSource &source)
{
    return fillBase(source, false);
}

} // namespace tessarin
