#include "stats/SubjectRanking.h"

#include "stats/ScopeRanks.h"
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
    // Rows without an exam number take no rank and count for nobody; each
    // row's ranks and teacher are written to the row itself.
    if (Status s =
            storeScopeRanks(db, QStringLiteral("SELECT f.rowid, f.学校, f.班级, f.考号, %1 FROM Fszb f").arg(score),
                            QStringLiteral("subject_ranks"));
        !s)
        return s;
    // The teacher of the first class record of the school and class, so that a
    // duplicated record never duplicates a student.
    const QString sql =
        QStringLiteral("INSERT INTO %1(学校,班级,考号,姓名,%2,班名次,校名次,片名次,任课教师) "
                       "SELECT f.学校, f.班级, f.考号, f.姓名, %3, r.class_rank, r.school_rank, r.region_rank, "
                       "t.teacher FROM Fszb f LEFT JOIN temp.subject_ranks r ON r.id = f.rowid "
                       "LEFT JOIN (SELECT 学校, 班级, %4 AS teacher FROM Bjxxb WHERE rowid IN "
                       "(SELECT min(rowid) FROM Bjxxb GROUP BY 学校, 班级)) t ON t.学校 = f.学校 AND t.班级 = f.班级 "
                       "ORDER BY f.rowid")
            .arg(quoteIdentifier(layout.name), quoteIdentifier(subject), score,
                 quoteIdentifier(subjectTeacherColumn(subject)));
    const Status written = db.exec(sql);
    (void)db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.subject_ranks"));
    return written;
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
