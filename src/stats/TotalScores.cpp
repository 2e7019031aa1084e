#include "stats/TotalScores.h"
#include "stats/TotalScoreSql.h"

#include "store/Database.h"
#include "store/SqlIdentifier.h"
#include "store/SubjectSchema.h"
#include "store/Subjects.h"
#include "store/TableLayout.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace tessarin {

namespace {

// The first class record of each school and class names its head teacher.
const QString kHeadTeachers = QStringLiteral("heads AS (SELECT 学校, 班级, 班主任 FROM Bjxxb "
                                             "WHERE rowid IN (SELECT min(rowid) FROM Bjxxb GROUP BY 学校, 班级))");

// The three ranks of one row; 0 stands for no rank (a row without 考号).
struct Ranks
{
    qint64 id = 0;
    int inClass = 0;
    int inSchool = 0;
    int inRegion = 0;
};

// A small number for each distinct key, in order of appearance.
template <typename Key> int keyOf(QHash<Key, int> &keys, const Key &key)
{
    auto it = keys.constFind(key);
    if (it == keys.constEnd())
        it = keys.insert(key, int(keys.size()));
    return it.value();
}

// Ranks the totals read by `sql` (row id, 学校, 班级, 考号, 总分). A rank is 1
// plus the number of rows of the scope with a strictly greater total: ties
// share a place and the next places are skipped. A missing total ranks 1 and
// counts for nobody; a row without 考号 takes no rank and counts for nobody; a
// row whose school or class is missing is alone in that scope.
//
// The ranking is done here rather than with three RANK() windows: reading the
// five columns, three sorts of integers and doubles and writing the ranks
// back is several times faster than the windows' three passes through the
// database's sorter (see the benchmark).
Status rankTotals(Database &db, const QString &sql, std::vector<Ranks> *out)
{
    Status status;
    Statement read = db.prepare(sql, &status);
    if (!status)
        return status;
    struct Entry
    {
        int school; // -1: missing
        int cls;    // -1: missing
        double total;
        qsizetype row;
    };
    std::vector<Ranks> ranks;
    std::vector<Entry> entries; // rows that take part, with a total
    QHash<QString, int> schools;
    QHash<QPair<QString, QString>, int> classes;
    while (read.next()) {
        Ranks r;
        r.id = read.value(0).toLongLong();
        const QVariant school = read.value(1);
        const QVariant cls = read.value(2);
        const bool examNumber = !read.value(3).toString().isEmpty();
        const QVariant total = read.value(4);
        if (examNumber) {
            r.inClass = r.inSchool = r.inRegion = 1;
            if (!total.isNull()) {
                const int schoolKey = school.isNull() ? -1 : keyOf(schools, school.toString());
                const int classKey = (school.isNull() || cls.isNull())
                                         ? -1
                                         : keyOf(classes, qMakePair(school.toString(), cls.toString()));
                entries.push_back({schoolKey, classKey, total.toDouble(), qsizetype(ranks.size())});
            }
        }
        ranks.push_back(r);
    }
    if (!read.status())
        return read.status();

    auto rankWithin = [&](auto scopeOf, int Ranks::*target) {
        std::sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
            const int sa = scopeOf(a), sb = scopeOf(b);
            return sa != sb ? sa < sb : a.total > b.total;
        });
        for (size_t i = 0, first = 0; i < entries.size(); ++i) {
            const int scope = scopeOf(entries[i]);
            if (i == 0 || scope != scopeOf(entries[i - 1]))
                first = i;
            // A missing scope is a scope of one.
            if (scope < 0)
                ranks[size_t(entries[i].row)].*target = 1;
            else if (i > first && entries[i].total == entries[i - 1].total)
                ranks[size_t(entries[i].row)].*target = ranks[size_t(entries[i - 1].row)].*target;
            else
                ranks[size_t(entries[i].row)].*target = int(i - first) + 1;
        }
    };
    rankWithin([](const Entry &e) { return e.cls; }, &Ranks::inClass);
    rankWithin([](const Entry &e) { return e.school; }, &Ranks::inSchool);
    rankWithin([](const Entry &) { return 0; }, &Ranks::inRegion);
    *out = std::move(ranks);
    return Status::success();
}

// The ranks in a scratch table keyed by row id, for one set-based write.
Status storeRanks(Database &db, const std::vector<Ranks> &ranks)
{
    if (Status s = db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.total_ranks")); !s)
        return s;
    if (Status s = db.exec(QStringLiteral("CREATE TEMP TABLE total_ranks(id INTEGER PRIMARY KEY, class_rank, "
                                          "school_rank, region_rank)"));
        !s)
        return s;
    Status status;
    Statement insert = db.prepare(QStringLiteral("INSERT INTO temp.total_ranks VALUES(?, ?, ?, ?)"), &status);
    if (!status)
        return status;
    auto rank = [](int r) { return r > 0 ? QVariant(r) : QVariant(); };
    for (const Ranks &r : ranks) {
        if (Status s = insert.execute({r.id, rank(r.inClass), rank(r.inSchool), rank(r.inRegion)}); !s)
            return s;
    }
    return Status::success();
}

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
    std::vector<Ranks> ranks;
    Status s = rankTotals(db, QStringLiteral("SELECT rowid, 学校, 班级, 考号, 总分 FROM Zfmcb"), &ranks);
    if (s)
        s = storeRanks(db, ranks);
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
    std::vector<Ranks> ranks;
    Status s =
        rankTotals(db, QStringLiteral("SELECT f.rowid, f.学校, f.班级, f.考号, %1 FROM Fszb f").arg(sql.total), &ranks);
    if (s)
        s = storeRanks(db, ranks);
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
