#include "gaokao/GaokaoRegistration.h"

#include "exchange/ExportAllCatalogue.h"
#include "exchange/ParallelExport.h"
#include "exchange/TableExport.h"
#include "gaokao/ChosenHeadCounts.h"
#include "gaokao/GaokaoAnalysis.h"
#include "gaokao/GaokaoDemo.h"
#include "gaokao/GaokaoReport.h"
#include "gaokao/GaokaoSettings.h"
#include "gaokao/GaokaoTables.h"
#include "gaokao/GaokaoTotals.h"
#include "gaokao/Selections.h"
#include "query/ReportChapters.h"
#include "stats/DemoAdditions.h"
#include "stats/ExamTotals.h"
#include "stats/RunItemCatalogue.h"

#include <QDir>

namespace tessarin {

namespace {

RunItem registerRunItemOnce()
{
    static const RunItem item = registerRunItem({
        QStringLiteral("gaokao"),
        QStringLiteral("新高考赋分与类别排名"),
        QStringLiteral("系统正在进行新高考赋分与类别排名，请稍候！......"),
        kLastOwnRunItemPosition + 30, // after the paper analysis
        [](const RunItemTurn &turn) { return computeGaokaoFrom(turn.exam, turn.notices, turn.ahead); },
        prepareGaokaoAhead,
        [](Database &db) { return isGaokaoExam(db) ? QString() : gaokaoSkippedNotice(); },
    });
    return item;
}

QString workbookName()
{
    return QStringLiteral("新高考分析表");
}

// A sheet per table; tables that may rightly be empty (no lines, nothing to
// check) keep their column names.
QList<ExportSheet> gaokaoSheets()
{
    QList<ExportSheet> sheets;
    for (const GaokaoResultTable &t : gaokaoResultTables())
        sheets.append({t.name, t.caption, {}, false, true});
    return sheets;
}

// Only an exam whose 新高考 analysis was run has the workbook.
std::optional<WorkbookJob> gaokaoWorkbookJob(Database &db, const QString &folder, const QString &extension)
{
    if (!tableHasRows(db, QStringLiteral("Xkcjb")))
        return std::nullopt;
    WorkbookJob job;
    job.name = workbookName();
    job.path = QDir(folder).filePath(workbookName() + extension);
    job.weight = estimatedRows(db, gaokaoSheets());
    // The write function may run after this call has returned, so it captures a copy of the path
    // and uses the connection passed to it instead of db.
    const QString path = job.path;
    job.write = [path](Database &connection, const ExportProgressFn &progress) {
        return writeExportWorkbook(connection, gaokaoSheets(), path,
                                   workbookName() + QStringLiteral("中没有可导出的数据！"), progress);
    };
    return job;
}

} // namespace

void registerGaokao()
{
    static const bool registered = [] {
        registerRunItemOnce();
        registerExportAllWorkbook({workbookName(), 100, {}, gaokaoWorkbookJob});
        // After the chapters every report has (the total and the lines, written
        // per 类别, keep their numbers 三 and 四) and the paper analysis, before
        // the comparisons with earlier exams.
        registerReportChapter({QStringLiteral("gaokao"), 47, QString(), writeGaokaoChapter, {}});
        registerDemoAddition({QStringLiteral("gaokao"), 30, fillDemoGaokao});
        registerSubjectHeadCounts(markChosenSubjects);
        registerExamTotals(gaokaoExamTotals);
        registerScoreSheetColumn({selectionColumnNames(), storeScoreSheetSelections});
        return true;
    }();
    (void)registered;
}

RunItem gaokaoRunItem()
{
    // Registering first lets a caller ask for the item even before registerGaokao was called at
    // program start.
    registerGaokao();
    return registerRunItemOnce();
}

} // namespace tessarin
