/*
 * Ranks the subjects in turn and writes their tables in one transaction. Two rank buffers
 * alternate: while subject j is written from `ranks`, subject j + 1 is ranked into `nextRanks`.
 * The first subject has no predecessor to overlap with, so it is ranked before the loop.
 */
#include "stats/SubjectRanking.h"

#include "stats/ExamImage.h"
#include "stats/ScopeRanks.h"
#include "stats/StudentRows.h"
#include "stats/WorkAside.h"
#include "store/Database.h"
#include "store/SubjectSchema.h"
#include "store/TableReplacement.h"

#include <future>
#include <utility>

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
    const SubjectList &subjects = image->subjects();
    const int count = int(subjects.size());
    auto rank = [image](int j, ScopeRanks *out) { rankInScopes(image->scores(j), image->rankScopes(), out); };
    ScopeRanks ranks;
    ScopeRanks nextRanks;
    if (count > 0)
        rank(0, &ranks);
    // Every new table is written before any old one is dropped.
    TableReplacement replacement(db);
    for (int j = 0; j < count; ++j) {
        // The next subject is ranked on another core while this one is written.
        std::future<void> ahead;
        if (j + 1 < count)
            ahead = startAside([&rank, j, &nextRanks] { rank(j + 1, &nextRanks); });
        const TableLayout layout = subjectRankingLayout(subjects[j].name);
        Status s = replacement.create(layout);
        if (s)
            s = insertSubjectRankRows(db, *image, j, ranks, layout);
        // The wait comes before the error check because the task still uses `rank` and
        // `nextRanks`, which an early return would destroy and the swap below would exchange under
        // it.
        if (ahead.valid())
            ahead.get();
        if (!s)
            return Status::failure(QStringLiteral("“%1”的单科排名没有完成：%2").arg(subjects[j].name, s.message()));
        // Subject j + 1 is now ready for the next pass, and the old buffer is free to be
        // overwritten. After the last subject the swapped-in contents are not read.
        std::swap(ranks, nextRanks);
    }
    if (Status s = replacement.finish(); !s)
        return s;
    return tx.commit();
}

} // namespace tessarin
