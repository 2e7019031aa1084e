#include "stats/TotalAverages.h"

#include "stats/ExactDivision.h"
#include "stats/ExamImage.h"
#include "stats/Ranking.h"
#include "stats/ScoreGroups.h"
#include "store/Database.h"
#include "store/SqlIdentifier.h"

namespace tessarin {

namespace {

// The group's total in tenths: the sum over the subjects of the group's sum of
// scores (f: the rows of temp.score_groups). A subject without any score in
// the group leaves the total empty.
QString totalTenthsSql(const SubjectList &subjects)
{
    QStringList terms;
    for (qsizetype j = 0; j < subjects.size(); ++j)
        terms << QStringLiteral("sum(f.sum%1)").arg(j);
    return terms.isEmpty() ? QStringLiteral("NULL") : terms.join(QLatin1Char('+'));
}

// The divisor: the head counts of the scratch table, or the named score rows.
QString divisorSql(HeadCountBasis basis)
{
    if (basis == HeadCountBasis::Sat)
        return QStringLiteral("sum(f.named)");
    return QStringLiteral("h.") + quoteIdentifier(basisColumn(basis));
}

// The average to two decimals, halves away from zero; empty without a divisor.
QString averageSql()
{
    return QStringLiteral("CASE WHEN d > 0 THEN %1 END")
        .arg(fromUnitsSql(scaledQuotientSql(QStringLiteral("tenths"), QStringLiteral("d * 10"), 2), 2));
}

Status noteEmptyDivisors(Database &db, const QString &table, const QString &keys, HeadCountBasis basis,
                         const QString &condition, QStringList *found)
{
    RecordSet rows;
    if (Status s = db.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY rowid").arg(keys, table, condition), {},
                            &rows);
        !s)
        return s;
    for (int i = 0; i < rows.rowCount(); ++i) {
        QStringList key;
        for (int c = 0; c < rows.columnCount(); ++c)
            key << rows.text(i, c);
        found->append(QStringLiteral("%1：%2为0，总分平均分无法计算，已留空！")
                          .arg(key.join(QLatin1Char(' ')), basisColumn(basis)));
    }
    return Status::success();
}

Status commitWithNotices(Transaction &tx, const QStringList &found, QStringList *notices)
{
    if (Status s = tx.commit(); !s)
        return s;
    if (notices)
        notices->append(found);
    return Status::success();
}

// The sums of every school and class of the score rows, for the statements
// below to take in place of the rows themselves.
Status prepareScoreGroups(ExamSource &source)
{
    const ExamImage *image = nullptr;
    if (Status s = source.image(&image); !s)
        return s;
    return writeScoreGroups(source.db(), *image);
}

} // namespace

Status calcSchoolTotalAveragesFrom(ExamSource &source, HeadCountBasis basis, QStringList *notices)
{
    Database &db = source.db();
    const SubjectList &subjects = source.subjects();
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (Status s = prepareScoreGroups(source); !s)
        return s;
    if (Status s = db.exec(QStringLiteral("DELETE FROM Xcprsb")); !s)
        return s;
    if (Status s = db.exec(QStringLiteral("INSERT INTO Xcprsb(学校,学生基数,参评人数) "
                                          "SELECT 学校, sum(学生基数), sum(参评人数) FROM Bjxxb "
                                          "GROUP BY 学校 ORDER BY 学校"));
        !s)
        return s;
    if (Status s = db.exec(QStringLiteral("DELETE FROM Xzfsjfb")); !s)
        return s;
    // A school counts the score rows of its name; its head counts are those of
    // all its classes, with or without scores.
    const QString sql =
        QStringLiteral("INSERT INTO Xzfsjfb(学校,学生基数,参评人数,参考人数,总分平均分,平均分排名) "
                       "WITH g AS (SELECT h.学校 AS school, h.学生基数 AS n1, h.参评人数 AS n2, "
                       "sum(f.named) AS n3, %1 AS tenths, %2 AS d "
                       "FROM temp.score_groups f INNER JOIN Xcprsb h ON f.学校 = h.学校 GROUP BY h.rowid), "
                       "v AS (SELECT *, %3 AS avg FROM g) "
                       "SELECT school, n1, n2, n3, avg, %4 FROM v ORDER BY school")
            .arg(totalTenthsSql(subjects), divisorSql(basis), averageSql(), rankExpression(QStringLiteral("avg"), {}));
    if (Status s = db.exec(sql); !s)
        return s;
    QStringList found;
    const QString zeroDivisor = QStringLiteral("coalesce(%1, 0) = 0").arg(quoteIdentifier(basisColumn(basis)));
    if (Status s = noteEmptyDivisors(db, QStringLiteral("Xzfsjfb"), QStringLiteral("学校"), basis, zeroDivisor, &found);
        !s)
        return s;
    if (Status s = db.exec(QStringLiteral("DROP TABLE temp.score_groups")); !s)
        return s;
    return commitWithNotices(tx, found, notices);
}

Status calcClassTotalAveragesFrom(ExamSource &source, HeadCountBasis basis, QStringList *notices)
{
    Database &db = source.db();
    const SubjectList &subjects = source.subjects();
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (Status s = prepareScoreGroups(source); !s)
        return s;
    if (Status s = db.exec(QStringLiteral("DELETE FROM Bcprsb")); !s)
        return s;
    if (Status s = db.exec(QStringLiteral("INSERT INTO Bcprsb(学校,班级,班主任,学生基数,参评人数) "
                                          "SELECT 学校, 班级, 班主任, sum(学生基数), sum(参评人数) FROM Bjxxb "
                                          "GROUP BY 学校, 班级, 班主任 ORDER BY 学校, 班级, 班主任"));
        !s)
        return s;
    if (Status s = db.exec(QStringLiteral("DELETE FROM Bzfsjfb")); !s)
        return s;
    // The class ranking scope is the whole region.
    const QString sql =
        QStringLiteral(
            "INSERT INTO Bzfsjfb(学校,班级,班主任,学生基数,参评人数,参考人数,总分平均分,平均分排名) "
            "WITH g AS (SELECT h.学校 AS school, h.班级 AS class, h.班主任 AS head, h.学生基数 AS n1, "
            "h.参评人数 AS n2, sum(f.named) AS n3, %1 AS tenths, %2 AS d "
            "FROM temp.score_groups f INNER JOIN Bcprsb h ON f.学校 = h.学校 AND f.班级 = h.班级 GROUP BY h.rowid), "
            "v AS (SELECT *, %3 AS avg FROM g) "
            "SELECT school, class, head, n1, n2, n3, avg, %4 FROM v ORDER BY school, class, head")
            .arg(totalTenthsSql(subjects), divisorSql(basis), averageSql(), rankExpression(QStringLiteral("avg"), {}));
    if (Status s = db.exec(sql); !s)
        return s;
    QStringList found;
    const QString zeroDivisor = QStringLiteral("coalesce(%1, 0) = 0").arg(quoteIdentifier(basisColumn(basis)));
    if (Status s =
            noteEmptyDivisors(db, QStringLiteral("Bzfsjfb"), QStringLiteral("学校, 班级"), basis, zeroDivisor, &found);
        !s)
        return s;
    if (Status s = db.exec(QStringLiteral("DROP TABLE temp.score_groups")); !s)
        return s;
    return commitWithNotices(tx, found, notices);
}

Status calcSchoolTotalAverages(Database &db, const SubjectList &subjects, HeadCountBasis basis, QStringList *notices)
{
    ExamSource source(db, subjects);
    return calcSchoolTotalAveragesFrom(source, basis, notices);
}

Status calcClassTotalAverages(Database &db, const SubjectList &subjects, HeadCountBasis basis, QStringList *notices)
{
    ExamSource source(db, subjects);
    return calcClassTotalAveragesFrom(source, basis, notices);
}

} // namespace tessarin
