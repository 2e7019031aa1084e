#include "compare/ValueAddedDemo.h"

#include "compare/ExamArchive.h"
#include "compare/ValueAddedEvaluation.h"
#include "stats/AnalysisRun.h"
#include "stats/HeadCounts.h"
#include "store/Database.h"
#include "store/Session.h"
#include "store/SqlIdentifier.h"
#include "store/Subjects.h"

#include <QDateTime>

namespace tessarin {

namespace {

// Per class, the marks the current exam gained over the earlier one beyond
// chance: the school's effect (−6 … +6 in steps of 2) and the class's
// (−4 … +4), spread so that neighbours differ.
Status fillEffects(Database &db)
{
    if (Status s = db.exec(QStringLiteral("CREATE TEMP TABLE 演示增值 (学校 TEXT, 班级 TEXT, 增值 INTEGER)")); !s)
        return s;
    RecordSet classes;
    if (Status s = db.query(QStringLiteral("SELECT 学校, 班级 FROM Bjxxb ORDER BY rowid"), {}, &classes); !s)
        return s;
    QStringList schools;
    for (int r = 0; r < classes.rowCount(); ++r) {
        const QString school = classes.text(r, 0);
        if (!schools.contains(school))
            schools << school;
        const int schoolEffect = 2 * ((int(schools.indexOf(school)) * 5) % 7 - 3);
        const int classEffect = 2 * ((r * 3) % 5 - 2);
        if (Status s = db.exec(QStringLiteral("INSERT INTO temp.演示增值 VALUES (?, ?, ?)"),
                               {school, classes.text(r, 1), schoolEffect + classEffect});
            !s)
            return s;
    }
    return Status::success();
}

// The earlier scores: each current score less its class's effect, with a
// noise of −5 … +5 marks, within 0 … full marks; then the analysis the
// evaluation reads.
Status makeEarlierExam(Database &db)
{
    SubjectList subjects;
    if (Status s = loadSubjects(db, &subjects); !s)
        return s;
    if (Status s = fillEffects(db); !s)
        return s;
    {
        Transaction tx(db);
        if (!tx.status())
            return tx.status();
        for (qsizetype j = 0; j < subjects.size(); ++j) {
            const QString column = quoteIdentifier(subjects[j].name);
            if (Status s = db.exec(QStringLiteral("UPDATE Fszb SET %1 = max(0, min(?, %1 - e.增值 + "
                                                  "((Fszb.rowid * 7 + ?) % 11) - 5)) FROM temp.演示增值 e "
                                                  "WHERE Fszb.学校 = e.学校 AND Fszb.班级 = e.班级 "
                                                  "AND %1 IS NOT NULL")
                                       .arg(column),
                                   {subjects[j].full, int(3 * j)});
                !s)
                return s;
        }
        if (Status s = tx.commit(); !s)
            return s;
    }
    if (Status s = recountActualCounts(db); !s)
        return s;
    RunOptions run;
    run.items = {RunItem::Region,     RunItem::School,    RunItem::Class,      RunItem::SchoolTotal,
                 RunItem::ClassTotal, RunItem::TotalRank, RunItem::SubjectRank};
    return runAnalysis(db, subjects, run, {});
}

} // namespace

QString demoEarlierExamName()
{
    return QStringLiteral("演示上次考试");
}

Status addValueAddedDemo(Session &session, const DemoRegionOptions &options)
{
    // A 新高考 region's students have scores only in the subjects they chose,
    // so Zfmcb holds no ranked totals and there is no exam to evaluate: its
    // demo makes no earlier exam.
    if (!options.gaokao.isEmpty())
        return Status::success();
    const QString name = demoEarlierExamName();
    if (Status s = archiveExam(session, name, true, QDateTime::currentDateTime().addMonths(-2)); !s)
        return s;
    QString path;
    if (Status s = resolveExam(session, name, &path); !s)
        return s;
    {
        Status opened;
        std::unique_ptr<Database> earlier = Database::open(path, session.settings().databaseKey, &opened);
        if (!earlier)
            return opened;
        if (Status s = makeEarlierExam(*earlier); !s)
            return Status::failure(QStringLiteral("生成演示的上次考试失败：%1").arg(s.message()));
    }
    ValueAddedSummary summary;
    return evaluateValueAdded(session, path, {}, &summary);
}

} // namespace tessarin
