#include "app/DemoData.h"

#include "editing/HeadCounts.h"
#include "quality/QualitySettings.h"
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
    if (Status s = recountActualCounts(db); !s)
        return s;
    SubjectList subjects;
    if (Status s = loadSubjects(db, &subjects); !s)
        return s;
    RunOptions run;
    for (RunItem item : runOrder())
        run.items.insert(item);
    if (Status s = checkRun(db, run); !s)
        return s;
    return runAnalysis(db, subjects, run, progress, notices);
}

} // namespace tessarin
