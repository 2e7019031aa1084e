#include "stats/SubjectRanking.h"

#include "stats/Ranking.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"
#include "store/SubjectSchema.h"

namespace tessarin {

namespace {

Status rankSubject(Database &db, const QString &subject)
{
    const TableLayout layout = subjectRankingLayout(subject);
    if (Status s = recreateTable(db, layout); !s)
        return s;
    const QString score = QStringLiteral("f.") + quoteIdentifier(subject);
    // Rows without an exam number are kept apart: they take no rank and count
    // for nobody. Each row's ranks and teacher are computed on the row itself.
    const QString eligible = QStringLiteral("(f.考号 IS NOT NULL AND f.考号 <> '')");
    auto rank = [&](const QStringList &scope) {
        return QStringLiteral("CASE WHEN %1 THEN %2 END").arg(eligible, rankExpression(score, scope, eligible));
    };
    // The teacher of the first class record of the school and class, so that a
    // duplicated record never duplicates a student.
    const QString sql =
        QStringLiteral("INSERT INTO %1(学校,班级,考号,姓名,%2,班名次,校名次,片名次,任课教师) "
                       "SELECT f.学校, f.班级, f.考号, f.姓名, %3, %4, %5, %6, t.teacher FROM Fszb f "
                       "LEFT JOIN (SELECT 学校, 班级, %7 AS teacher FROM Bjxxb WHERE rowid IN "
                       "(SELECT min(rowid) FROM Bjxxb GROUP BY 学校, 班级)) t ON t.学校 = f.学校 AND t.班级 = f.班级 "
                       "ORDER BY f.rowid")
            .arg(quoteIdentifier(layout.name), quoteIdentifier(subject), score,
                 rank({QStringLiteral("f.学校"), QStringLiteral("f.班级")}), rank({QStringLiteral("f.学校")}), rank({}),
                 quoteIdentifier(subjectTeacherColumn(subject)));
    return db.exec(sql);
}

} // namespace

Status rankSubjectScores(Database &db, const SubjectList &subjects)
{
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    for (const Subject &subject : subjects) {
        if (Status s = rankSubject(db, subject.name); !s)
            return Status::failure(QStringLiteral("“%1”的单科排名没有完成：%2").arg(subject.name, s.message()));
    }
    return tx.commit();
}

} // namespace tessarin
