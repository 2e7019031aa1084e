#include "stats/SubjectRanking.h"

#include "stats/ExamImage.h"
#include "stats/ScopeRanks.h"
#include "stats/StudentRows.h"
#include "store/Database.h"
#include "store/SubjectSchema.h"
#include "store/TableReplacement.h"

namespace tessarin {

Status rankSubjectScores(Database &db, const SubjectList &subjects)
{
    ExamSource source(db, subjects);
    return rankSubjectScoresFrom(source);
}

Status rankSubjectScoresFrom(ExamSource &source)
{
    Database &db = source.db();
    const ExamImage *image = nullptr;
    if (Status s = source.imageWithTeachers(&image); !s)
        return s;
    Transaction tx(db);
    if (!tx.status())
        return tx.status();
    ScopeRanks ranks;
    const SubjectList &subjects = image->subjects();
    // Every new table is written before any old one is dropped.
    TableReplacement replacement(db);
    for (int j = 0; j < int(subjects.size()); ++j) {
        const TableLayout layout = subjectRankingLayout(subjects[j].name);
        rankInScopes(image->scores(j), image->rankScopes(), &ranks);
        Status s = replacement.create(layout);
        if (s)
            s = insertSubjectRankRows(db, *image, j, ranks, layout);
        if (!s)
            return Status::failure(QStringLiteral("“%1”的单科排名没有完成：%2").arg(subjects[j].name, s.message()));
    }
    if (Status s = replacement.finish(); !s)
        return s;
    return tx.commit();
}

} // namespace tessarin
