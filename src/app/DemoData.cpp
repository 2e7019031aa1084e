#include "app/DemoData.h"

#include "stats/DemoAdditions.h"
#include "stats/ExamImage.h"
#include "stats/HeadCounts.h"
#include "store/Session.h"
#include "store/Subjects.h"

namespace tessarin {

Status loadDemoData(Database &db, const DemoRegionOptions &options, const ProgressFn &progress, QStringList *notices,
                    DemoRegionSummary *summary)
{
    if (Status s = fillDemoRegion(db, options, summary); !s)
        return s;
    // What the subsystems add to the region (the quality analysis its
    // admission lines), before the analysis computes from it.
    if (Status s = addRegisteredDemoData(db, options); !s)
        return s;
    SubjectList subjects;
    if (Status s = loadSubjects(db, &subjects); !s)
        return s;
    // The recount reads the image every item then computes from.
    ExamSource exam(db, subjects);
    if (Status s = recountActualCountsFrom(exam); !s)
        return s;
    RunOptions run;
    for (RunItem item : runOrder())
        run.items.insert(item);
    return runAnalysis(exam, run, progress, notices);
}

Status loadDemoData(Session &session, const DemoRegionOptions &options, const ProgressFn &progress,
                    QStringList *notices, DemoRegionSummary *summary)
{
    if (Status s = loadDemoData(session.db(), options, progress, notices, summary); !s)
        return s;
    return finishRegisteredDemoData(session, options);
}

} // namespace tessarin
