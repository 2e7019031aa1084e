#include "stats/BandSettings.h"
#include "stats/BaseAggregates.h"
#include "stats/ClassBandRows.h"
#include "stats/ExamImage.h"
#include "stats/ExamTotals.h"
#include "stats/ScoreGroups.h"
#include "stats/TotalScoreColumns.h"
#include "stats/TotalScores.h"

#include "store/Database.h"
#include "store/SqlIdentifier.h"

namespace tessarin {

namespace {

const QStringList kClassHead{QStringLiteral("学校"),     QStringLiteral("班级"),     QStringLiteral("班主任"),
                             QStringLiteral("学生基数"), QStringLiteral("参评人数"), QStringLiteral("参考人数")};
const QStringList kSchoolHead{QStringLiteral("学校"), QStringLiteral("学生基数"), QStringLiteral("参评人数"),
                              QStringLiteral("参考人数")};

// The band tables must carry the columns of the current points; points changed
// since they were generated would otherwise fill the wrong bands or fail.
Status checkBandTables(Database &db, const QStringList &bands)
{
    if (!db.tableExists(QStringLiteral("Zffdfstjb")))
        return Status::failure(QStringLiteral("设置完总分分段分数后要确定！"));
    if (db.columnNames(QStringLiteral("Zffdfstjb")) != kClassHead + bands ||
        db.columnNames(QStringLiteral("XZffdfstjb")) != kSchoolHead + bands)
        return Status::failure(QStringLiteral("总分分段分数已改变，请单击“确定”按钮以生成新的总分分数段统计表！"));
    return Status::success();
}

// The per-class counts come from the exam image; `rebuildTotalTable` also
// writes Zfmcb with the totals, as the item does when the totals are not
// ranked next.
Status countBands(ExamSource &source, bool rebuildTotalTable)
{
    Database &db = source.db();
    QList<int> points;
    if (Status s = loadTotalBandPoints(db, &points); !s)
        return s;
    if (points.isEmpty())
        return Status::failure(QStringLiteral("没有设置总分分段分数，不能进行此项统计分析！"));
    if (points.size() == 1)
        return Status::failure(
            QStringLiteral("只设置了一个总分分段分数，一个分段分数构不成分数段，不能进行此项统计分析！"
                           "请至少设置两个总分分段分数。"));
    const QStringList bands = bandColumnNames(points);
    if (Status s = checkBandTables(db, bands); !s)
        return s;

    QStringList bandColumns;
    QStringList bandSums;
    for (const QString &band : bands) {
        bandColumns << quoteIdentifier(band);
        bandSums << QStringLiteral("sum(%1)").arg(quoteIdentifier(band));
    }

    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    if (rebuildTotalTable) {
        if (Status s = buildTotalScoreTableFrom(source); !s)
            return s;
    } else if (Status s = checkScoreColumns(db, source.subjects()); !s) {
        return s;
    }
    const ExamImage *image = nullptr;
    if (Status s = source.image(&image); !s)
        return s;
    ClassSubjectBase *base = nullptr;
    if (Status s = source.classSubjectBase(&base); !s)
        return s;
    const ExamTotals *totals = nullptr;
    if (Status s = source.examTotals(&totals); !s)
        return s;
    // One term per band: the first band includes both ends, every later band
    // only its lower end. A missing total is in no band. The students are
    // counted per school and class, then each class record with students
    // takes its counts, in the order of the class list. Where the totals are
    // ruled within 类别, 参考人数 counts the rows that take part in them.
    std::vector<BandTerm> terms;
    for (qsizetype i = 0; i + 1 < points.size(); ++i)
        terms.push_back({&totals->totals, qint64(points[i + 1]) * 10, qint64(points[i]) * 10, i == 0});
    const GroupBandCounts counts(
        *image, terms, totals->hasCategories() ? sumTotalsPerGroup(*image, *totals).named : std::vector<qint64>());
    Status s = db.exec(QStringLiteral("DELETE FROM Zffdfstjb"));
    if (s)
        s = insertClassBandRows(db, QStringLiteral("Zffdfstjb"), kClassHead + bands, *base, -1, counts, 0,
                                terms.size());
    if (!s)
        return Status::failure(QStringLiteral("分班统计总分各分数段人数失败：") + s.message());
    if (Status s = db.exec(QStringLiteral("DELETE FROM XZffdfstjb")); !s)
        return s;
    // Each school is the column-wise sum of its classes, in the order its
    // first class appears.
    if (Status s = db.exec(QStringLiteral("INSERT INTO XZffdfstjb(%1, %2) "
                                          "SELECT 学校, sum(学生基数), sum(参评人数), sum(参考人数), %3 "
                                          "FROM Zffdfstjb GROUP BY 学校 ORDER BY min(rowid)")
                               .arg(kSchoolHead.join(QLatin1Char(',')), bandColumns.join(QLatin1Char(',')),
                                    bandSums.join(QLatin1Char(','))));
        !s)
        return Status::failure(QStringLiteral("分校统计总分各分数段人数失败：") + s.message());
    return tx.commit();
}

} // namespace

Status countTotalScoreBandsFrom(ExamSource &source)
{
    return countBands(source, true);
}

Status countTotalScoreBandsBeforeRankingFrom(ExamSource &source)
{
    return countBands(source, false);
}

Status countTotalScoreBands(Database &db)
{
    SubjectList subjects;
    if (Status s = loadSubjects(db, &subjects); !s)
        return s;
    ExamSource source(db, subjects);
    return countTotalScoreBandsFrom(source);
}

Status countTotalScoreBandsBeforeRanking(Database &db)
{
    SubjectList subjects;
    if (Status s = loadSubjects(db, &subjects); !s)
        return s;
    ExamSource source(db, subjects);
    return countTotalScoreBandsBeforeRankingFrom(source);
}

} // namespace tessarin
