#include "stats/TotalScores.h"

#include "store/Database.h"
#include "store/SqlIdentifier.h"
#include "store/SubjectSchema.h"
#include "store/Subjects.h"
#include "store/TableLayout.h"

namespace tessarin {

namespace {

// A row without 考号 is neither ranked nor counted in anyone's rank.
const QString kUnranked = QStringLiteral("coalesce(z.考号, '') = ''");

// One rank of z.总分 within the scope given by `partition` (empty: the whole
// region). Ties share a place and the next places are skipped; a missing total
// ranks 1 and, sorting after every value, counts for nobody. Unranked rows get
// a partition of their own so that they count for nobody either. A row whose
// scope column is missing is alone in its scope and ranks 1.
QString rankExpression(const QStringList &scope)
{
    QString missing = QStringLiteral("z.总分 IS NULL");
    QString partition = kUnranked;
    for (const QString &column : scope) {
        missing += QStringLiteral(" OR z.%1 IS NULL").arg(column);
        partition += QStringLiteral(", z.") + column;
    }
    return QStringLiteral("CASE WHEN %1 THEN NULL WHEN %2 THEN 1 "
                          "ELSE RANK() OVER (PARTITION BY %3 ORDER BY z.总分 DESC) END")
        .arg(kUnranked, missing, partition);
}

Status totalScoreLayout(Database &db, const SubjectList &subjects, TableLayout *layout)
{
    const QStringList scoreColumns = db.columnNames(QStringLiteral("Fszb"));
    if (scoreColumns.isEmpty())
        return Status::failure(QStringLiteral("没有分数总表，请先设置考试科目并录入分数！"));
    for (const Subject &s : subjects) {
        if (!scoreColumns.contains(s.name))
            return Status::failure(QStringLiteral("分数总表中没有科目“%1”的分数列，请重新设置考试科目！").arg(s.name));
    }
    *layout = scoreTableLayout(subjects);
    layout->name = QStringLiteral("Zfmcb");
    // The total keeps its decimal: 585.5 stays 585.5.
    layout->columns.append(TableLayout::parse(QString(), QStringLiteral("总分 decimal(5,1),班名次 integer,"
                                                                        "校名次 integer,片名次 integer,"
                                                                        "班主任 varchar(6)"))
                               .columns);
    return Status::success();
}

} // namespace

Status buildTotalScoreTable(Database &db)
{
    SubjectList subjects;
    if (Status s = loadSubjects(db, &subjects); !s)
        return s;
    TableLayout layout;
    if (Status s = totalScoreLayout(db, subjects, &layout); !s)
        return s;

    QStringList copied{QStringLiteral("学校"), QStringLiteral("班级"), QStringLiteral("考号"), QStringLiteral("姓名")};
    QStringList addends;
    for (const Subject &subject : subjects) {
        copied << quoteIdentifier(subject.name);
        addends << quoteIdentifier(subject.name);
    }
    // A missing score makes the sum missing. Rounding to one decimal removes
    // the binary noise of the addition so that equal totals compare equal.
    const QString total =
        addends.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("round(%1, 1)").arg(addends.join(QLatin1Char('+')));

    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (Status s = recreateTable(db, layout); !s)
        return Status::failure(QStringLiteral("建立总分表 Zfmcb 失败：") + s.message());
    const QString columns = copied.join(QLatin1Char(','));
    if (Status s = db.exec(
            QStringLiteral("INSERT INTO Zfmcb(%1, 总分) SELECT %1, %2 FROM Fszb ORDER BY rowid").arg(columns, total));
        !s)
        return Status::failure(QStringLiteral("计算个人总分失败：") + s.message());
    return tx.commit();
}

Status rankTotalScores(Database &db)
{
    if (!db.tableExists(QStringLiteral("Zfmcb")))
        return Status::failure(QStringLiteral("还没有总分表 Zfmcb，请先计算个人总分！"));
    // Each row takes its ranks by its own row id, so rows sharing an exam
    // number still get their own ranks. The head teacher comes from the first
    // class record of the row's school and class.
    const QString sql =
        QStringLiteral("WITH heads AS (SELECT 学校, 班级, 班主任 FROM Bjxxb "
                       "               WHERE rowid IN (SELECT min(rowid) FROM Bjxxb GROUP BY 学校, 班级)), "
                       "ranked AS (SELECT z.rowid AS rid, %1 AS class_rank, %2 AS school_rank, %3 AS region_rank, "
                       "                  h.班主任 AS head "
                       "           FROM Zfmcb z LEFT JOIN heads h ON h.学校 = z.学校 AND h.班级 = z.班级) "
                       "UPDATE Zfmcb SET 班名次 = ranked.class_rank, 校名次 = ranked.school_rank, "
                       "                 片名次 = ranked.region_rank, 班主任 = ranked.head "
                       "FROM ranked WHERE Zfmcb.rowid = ranked.rid")
            .arg(rankExpression({QStringLiteral("学校"), QStringLiteral("班级")}),
                 rankExpression({QStringLiteral("学校")}), rankExpression({}));
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (Status s = db.exec(sql); !s)
        return Status::failure(QStringLiteral("计算总分名次失败：") + s.message());
    return tx.commit();
}

Status computeTotalScoreRanks(Database &db)
{
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (Status s = buildTotalScoreTable(db); !s)
        return s;
    if (Status s = rankTotalScores(db); !s)
        return s;
    return tx.commit();
}

} // namespace tessarin
