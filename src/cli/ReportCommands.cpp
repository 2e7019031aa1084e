// report: the quality-analysis report as a PDF; charts: the chart kinds as pictures.
#include "cli/CliCommand.h"
#include "query/ChartData.h"
#include "query/gui/ChartBuilder.h"
#include "query/gui/ReportWriter.h"

#include <QChart>
#include <QDir>
#include <QElapsedTimer>

#include <memory>

namespace tessarin::cli {

namespace {

// Options "--name VALUE" after the positional arguments; false on an unknown
// option or one without its value.
bool takeOptions(const QStringList &args, const QStringList &names, QStringList *positional,
                 QHash<QString, QString> *options)
{
    // Positional arguments and options may come in any order here: a known option takes the next
    // argument as its value, and whatever does not start with -- is positional. For "a.pdf --title
    // T", positional becomes [a.pdf] and options maps --title to T. A value is taken as it stands
    // even if it starts with --, and an option given twice keeps its last value.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i].startsWith(QLatin1String("--"))) {
            if (!names.contains(args[i]) || i + 1 >= args.size())
                return false;
            options->insert(args[i], args[i + 1]);
            ++i;
        } else {
            positional->append(args[i]);
        }
    }
    return true;
}

int runReport(CliContext &context, const QStringList &args)
{
    const QString usage = QStringLiteral("用法: report FILE.pdf [--title TEXT] [--school NAME]");
    QStringList positional;
    QHash<QString, QString> options;
    if (!takeOptions(args, {QStringLiteral("--title"), QStringLiteral("--school")}, &positional, &options) ||
        positional.size() != 1)
        return context.fail(usage);
    Session *session = context.openSession();
    if (!session)
        return 1;
    // generateReport below is handed session->subjects(), so the list has to be loaded before it.
    if (Status s = session->loadSubjects(); !s)
        return context.fail(s.message());

    ReportOptions report;
    // An option that was not given reads as an empty QString, so both fields can be set without a
    // check.
    report.title = options.value(QStringLiteral("--title"));
    report.school = options.value(QStringLiteral("--school"));
    QElapsedTimer timer;
    timer.start();
    int pages = 0;
    // The callback passes the progress text on to context.print and ignores the two numbers that
    // come with it. The page count comes back through pages and is used only in the closing
    // message.
    const Status written = generateReport(
        session->db(), session->subjects(), report, positional.first(),
        [&](int, int, const QString &text) { context.print(text); }, &pages);
    if (!written)
        return context.fail(written.message());
    // elapsed() is in milliseconds. Dividing by 1000.0 rather than 1000 keeps the fraction, so
    // 2345 ms is shown as 2.3.
    context.print(QStringLiteral("已生成质量分析报告“%1”：%2 页（%3 秒）。")
                      .arg(QDir::toNativeSeparators(positional.first()))
                      .arg(pages)
                      .arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    return 0;
}

// One picture of each chart kind, from the current results: what the user
// guide shows.
int runChartPictures(CliContext &context, const QStringList &args)
{
    if (args.size() != 1)
        return context.fail(QStringLiteral("用法: chart-pictures DIR"));
    Session *session = context.openSession();
    if (!session)
        return 1;
    if (Status s = session->loadSubjects(); !s)
        return context.fail(s.message());
    const SubjectList &subjects = session->subjects();
    if (subjects.isEmpty())
        return context.fail(QStringLiteral("还没有设置科目！"));
    QStringList schools;
    // Two cases share this branch: a failed load reports its own message, while a load that
    // succeeds but finds no school gets the text about missing class information.
    if (Status s = loadChartSchools(session->db(), &schools); !s || schools.isEmpty())
        return context.fail(s ? QStringLiteral("还没有班级信息！") : s.message());
    Database &db = session->db();

    DistributionRequest distribution;
    // The checks above have made sure that both lists have an entry, which first() requires.
    distribution.subject = subjects.first().name;
    distribution.school = schools.first();
    Distribution histogram;
    ComparisonRequest comparison;
    comparison.subject = subjects.first().name;
    Comparison bars;
    BandRequest bands;
    BandStructure structure;
    // The three results are loaded before any picture is written, so a failed load leaves no new
    // files in the folder.
    if (Status s = loadDistribution(db, subjects, distribution, &histogram); !s)
        return context.fail(s.message());
    if (Status s = loadComparison(db, subjects, comparison, &bars); !s)
        return context.fail(s.message());
    if (Status s = loadBandStructure(db, bands, &structure); !s)
        return context.fail(s.message());

    // The entries take their data from the results, so this table has to come after the loads. The
    // band structure is used twice, once with percent false and once with it true.
    const struct
    {
        const char *file;
        ReportChart data;
        bool percent;
    } pictures[] = {
        {"chart-distribution.png", histogram, false},
        {"chart-comparison.png", bars, false},
        {"chart-bands.png", structure, false},
        {"chart-bands-percent.png", structure, true},
    };
    const QDir dir(args.first());
    for (const auto &p : pictures) {
        std::unique_ptr<QChart> chart(charts::buildChart(p.data, p.percent));
        const QString path = dir.filePath(QLatin1String(p.file));
        // The first picture that can't be saved ends the command; pictures saved before it stay in
        // the folder.
        if (Status s = charts::saveChartPng(chart.get(), path); !s)
            return context.fail(s.message());
        context.print(QDir::toNativeSeparators(path));
    }
    return 0;
}

// Runs while the program's static objects are initialised, so the commands are known before main
// looks them up. Because of the &&, chart-pictures is registered only if registering report
// returned true. makeOffscreenApplication is the application main starts instead of a plain
// QCoreApplication, since drawing charts needs more than the core one.
const bool registered =
    registerCommand({QStringLiteral("report"), QStringLiteral("FILE.pdf [--title TEXT] [--school NAME]"),
                     QStringLiteral("按当前统计结果生成质量分析报告（PDF；--school 生成一所学校的报告）"), runReport,
                     makeOffscreenApplication}) &&
    registerCommand({QStringLiteral("chart-pictures"), QStringLiteral("DIR"),
                     QStringLiteral("把每种图表按当前统计结果各存一张 PNG 图片到 DIR"), runChartPictures,
                     makeOffscreenApplication});

} // namespace

} // namespace tessarin::cli
