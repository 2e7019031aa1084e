#include "app/DemoData.h"

#include "quality/QualitySettings.h"
#include "stats/ExamImage.h"
#include "stats/HeadCounts.h"
#include "store/Subjects.h"

namespace tessarin {

Status loadDemoData(Database &db, const DemoRegionOptions &options, const ProgressFn &progress, QStringList *notices,
                    DemoRegionSummary *summary)
{
    if (Status s = fillDemoRegion(db, options, summary); !s)
        return s;
    // Two admission lines, so that the quality analysis lists students near them.
    if (Status s = replaceCutLines(
            db, {{QStringLiteral("重点线"), QStringLiteral("800")}, {QStringLiteral("本科线"), QStringLiteral("650")}});
        !s)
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

} // namespace tessarin
