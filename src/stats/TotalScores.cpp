#include "stats/TotalScores.h"
#include "stats/ScopeRanks.h"
#include "stats/TotalScoreSql.h"

#include "store/Database.h"
#include "store/SqlIdentifier.h"
#include "store/SubjectSchema.h"
#include "store/Subjects.h"
#include "store/TableLayout.h"

namespace tessarin {

namespace {

// The first class record of each school and class names its head teacher.
const QString kHeadTeachers = QStringLiteral("heads AS (SELECT 学校, 班级, 班主任 FROM Bjxxb "
                                             "WHERE rowid IN (SELECT min(rowid) FROM Bjxxb GROUP BY 学校, 班级))");

struct TotalScoreSql
{
    QString copiedColumns; // 学校,班级,考号,姓名,"<subject>"...
    QString total;         // the total of a Fszb row
};

// The checked subject list and the SQL of a Fszb row's total.
Status totalScoreColumns(Database &db, SubjectList *subjects, QString *total)
{
    if (Status s = loadSubjects(db, subjects); !s)
        return s;
    const QStringList scoreColumns = db.columnNames(QStringLiteral("Fszb"));
    if (scoreColumns.isEmpty())
        return Status::failure(QStringLiteral("没有分数总表，请先设置考试科目并录入分数！"));
    QStringList addends;
    for (const Subject &s : *subjects) {
        if (!scoreColumns.contains(s.name))
            return Status::failure(QStringLiteral("分数总表中没有科目“%1”的分数列，请重新设置考试科目！").arg(s.name));
        addends << QStringLiteral("f.") + quoteIdentifier(s.name);
    }
    // A missing score makes the sum missing. Rounding to one decimal removes
    // the binary noise of the addition so that equal totals compare equal.
    *total =
        addends.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("round(%1, 1)").arg(addends.join(QLatin1Char('+')));
    return Status::success();
}

Status prepareTotalScoreTable(Database &db, TotalScoreSql *sql)
{
    SubjectList subjects;
    if (Status s = totalScoreColumns(db, &subjects, &sql->total); !s)
        return s;
    TableLayout layout = scoreTableLayout(subjects);
    layout.name = QStringLiteral("Zfmcb");
    // The total keeps its decimal: 585.5 stays 585.5.
    layout.columns.append(TableLayout::parse(QString(), QStringLiteral("总分 decimal(5,1),班名次 integer,"
                                                                       "校名次 integer,片名次 integer,"
                                                                       "班主任 varchar(6)"))
                              .columns);
    if (Status s = recreateTable(db, layout); !s)
        return Status::failure(QStringLiteral("建立总分表 Zfmcb 失败：") + s.message());

    QStringList copied{QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("考号"), QStringLiteral("姓名")};
    for (const Subject &subject : subjects)
        copied << quoteIdentifier(subject.name);
    sql->copiedColumns = copied.join(QLatin1Char(','));
    return Status::success();
}

QString prefixed(const QString &columns, const QString &alias)
{
    QStringList out;
    for (const QString &c : columns.split(QLatin1Char(',')))
        out << alias + c;
    return out.join(QLatin1Char(','));
}

} // namespace

Status totalScoreExpression(Database &db, QString *total)
{
    SubjectList subjects;
    return totalScoreColumns(db, &subjects, total);
}

Status buildTotalScoreTable(Database &db)
{
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    TotalScoreSql sql;
    if (Status s = prepareTotalScoreTable(db, &sql); !s)
        return s;
    if (Status s = db.exec(QStringLiteral("INSERT INTO Zfmcb(%1, 总分) SELECT %2, %3 FROM Fszb f ORDER BY f.rowid")
                               .arg(sql.copiedColumns, prefixed(sql.copiedColumns, QStringLiteral("f.")), sql.total));
        !s)
        return Status::failure(QStringLiteral("计算个人总分失败：") + s.message());
    return tx.commit();
}

Status rankTotalScores(Database &db)
{
    if (!db.tableExists(QStringLiteral("Zfmcb")))
        return Status::failure(QStringLiteral("还没有总分表 Zfmcb，请先计算个人总分！"));
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    Status s = storeScopeRanks(db, QStringLiteral("SELECT rowid, 学校, 班级, 考号, 总分 FROM Zfmcb"),
                               QStringLiteral("total_ranks"));
    // Each row takes its ranks by its own row id, so rows sharing an exam
    // number still get their own ranks.
    if (s)
        s = db.exec(QStringLiteral("WITH %1 UPDATE Zfmcb SET 班名次 = r.class_rank, 校名次 = r.school_rank, "
                                   "片名次 = r.region_rank, 班主任 = (SELECT h.班主任 FROM heads h "
                                   "WHERE h.学校 = Zfmcb.学校 AND h.班级 = Zfmcb.班级) "
                                   "FROM temp.total_ranks r WHERE Zfmcb.rowid = r.id")
                        .arg(kHeadTeachers));
    (void)db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.total_ranks"));
    if (!s)
        return Status::failure(QStringLiteral("计算总分名次失败：") + s.message());
    return tx.commit();
}

Status computeTotalScoreRanks(Database &db)
{
    // Ranked straight from the score table and written once: the same result
    // as building the table and then ranking it.
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    TotalScoreSql sql;
    if (Status s = prepareTotalScoreTable(db, &sql); !s)
        return s;
    Status s =
        storeScopeRanks(db, QStringLiteral("SELECT f.rowid, f.学校, f.班级, f.考号, %1 FROM Fszb f").arg(sql.total),
                        QStringLiteral("total_ranks"));
    if (s)
        s = db.exec(
            QStringLiteral("WITH %1 INSERT INTO Zfmcb(%2, 总分, 班名次, 校名次, 片名次, 班主任) "
                           "SELECT %3, %4, r.class_rank, r.school_rank, r.region_rank, h.班主任 "
                           "FROM Fszb f LEFT JOIN temp.total_ranks r ON r.id = f.rowid "
                           "LEFT JOIN heads h ON h.学校 = f.学校 AND h.班级 = f.班级 ORDER BY f.rowid")
                .arg(kHeadTeachers, sql.copiedColumns, prefixed(sql.copiedColumns, QStringLiteral("f.")), sql.total));
    (void)db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.total_ranks"));
    if (!s)
        return Status::failure(QStringLiteral("计算总分名次失败：") + s.message());
    return tx.commit();
}

} // namespace tessarin
