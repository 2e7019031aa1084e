#pragma once

#include "query/BoxPlotData.h"
#include "query/ChartData.h"
#include "query/ColouredBars.h"
#include "query/ConversionCurveData.h"
#include "query/EstimateChartData.h"
#include "query/ItemChartData.h"
#include "query/TrendData.h"
#include "stats/AnalysisRun.h"
#include "store/Status.h"
#include "store/Subjects.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <variant>

namespace tessarin {

class Database;

// What the printable quality-analysis report says, read from the result
// tables: the title page, then headings, paragraphs, tables and charts in
// reading order. Every number is formatted from its stored value; the layout
// on paper is the writer's business.

struct ReportTable
{
    QStringList header;
    QList<QStringList> rows;
};

using ReportChart = std::variant<Distribution, Comparison, BandStructure, BoxPlot, Trend, Scatter, GroupedBars,
                                 ColouredBars, PointCloud, RankedEstimates, ShadedCounts, ConversionCurve>;

struct ReportBlock
{
    enum class Kind { Heading, Paragraph, Table, Chart };
    Kind kind = Kind::Paragraph;
    int level = 1; // headings: 1 starts a new page and a chapter, 2 a new page within it
    QString text;  // heading or paragraph
    ReportTable table;
    ReportChart chart;
};

struct ReportPlan
{
    QString title;
    QString subtitle;     // "全片" or the school
    QString date;         // "2026年12月13日"
    QStringList facts;    // "参加学校：24 所", …
    ReportTable subjects; // 科目, 满分, 优秀分数, 及格分数
    QList<ReportBlock> blocks;
};

// What a chapter worked out once and may use again in the next report of a
// run of many (the school packages), under keys of the chapter's own.
using ReportMemo = QHash<QString, QVariant>;

struct ReportOptions
{
    QString title;  // empty: defaultReportTitle()
    QString school; // empty: the whole region; otherwise that school's own report
    QDate date;     // empty: today
    // Scores read once for many reports; null: the report reads its own.
    const DistributionScores *scores = nullptr;
    // Shared by the reports of one run; null: each report works out its own.
    ReportMemo *memo = nullptr;
};

QString defaultReportTitle();

// Receives the step just begun (from 1) of `steps`, with its text.
using ReportProgress = std::function<void(int step, int steps, const QString &text)>;

// The analysis items whose results a report cannot do without (the rates of
// the region and the schools, and for a school's report those of the
// classes) and which have not been run yet, in run order.
QList<RunItem> missingReportResults(Database &db, bool schoolReport);

// Reads everything the report shows. The rates of the region and of the
// schools (and, for a school's report, of the classes) must have been
// computed; the total-score sections say what to run when their tables are empty.
Status buildReportPlan(Database &db, const SubjectList &subjects, const ReportOptions &options, ReportPlan *plan,
                       const ReportProgress &progress = {});

} // namespace tessarin
