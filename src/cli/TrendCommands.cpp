// trend: one student, school or class followed across earlier exams and this
// one, drawn as a PNG picture.
#include "cli/CliCommand.h"
#include "compare/ExamArchive.h"
#include "compare/ExamTrend.h"
#include "query/gui/ChartBuilder.h"

#include <QChart>

#include <memory>

namespace tessarin::cli {

namespace {

const QString Usage = QStringLiteral("用法: trend (--student 考号 | --school 学校 [--class 班级]) FILE|NAME … "
                                     "--png OUT.png [--measure 名次|比均率]");

// What parseArguments fills in. An empty png means that --png has not been given yet.
struct TrendArguments
{
    TrendRequest request;
    QStringList exams;
    QString png;
};

// False when the arguments do not make one request.
bool parseArguments(const QStringList &args, TrendArguments *out)
{
    // These record that an option was seen, whatever its value. A second --student, --school or
    // --class then matches no branch below and is refused by the last else.
    bool student = false;
    bool school = false;
    bool cls = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (!arg.startsWith(QLatin1String("--"))) {
            out->exams << arg;
            continue;
        }
        if (i + 1 >= args.size())
            return false;
        // Every option here takes a value, so it is read before the option is identified. It is
        // taken as it stands, even if it starts with --.
        const QString value = args[++i];
        if (arg == QLatin1String("--student") && !student) {
            out->request.student = value;
            student = true;
        } else if (arg == QLatin1String("--school") && !school) {
            out->request.school = value;
            school = true;
        } else if (arg == QLatin1String("--class") && !cls) {
            out->request.className = value;
            cls = true;
        } else if (arg == QLatin1String("--png") && out->png.isEmpty()) {
            out->png = value;
        } else if (arg == QLatin1String("--measure") && value == trendMeasureName(TrendMeasure::Rank)) {
            out->request.measure = TrendMeasure::Rank;
        } else if (arg == QLatin1String("--measure") && value == trendMeasureName(TrendMeasure::Ratio)) {
            // The accepted values are the names trendMeasureName gives, so any other value falls
            // through to the refusal. --measure may be repeated, and the last one counts.
            out->request.measure = TrendMeasure::Ratio;
        } else {
            return false;
        }
    }
    // student == school is true when both or neither were given, and exactly one is required. A
    // class needs its school, so --student with --class is refused as well: school is false while
    // cls is true.
    if (student == school || (cls && !school) || out->png.isEmpty() || out->exams.isEmpty())
        return false;
    // After the check above, a request without a student has a school, and --class narrows it to
    // one class.
    out->request.target = student ? TrendTarget::Student : cls ? TrendTarget::Class : TrendTarget::School;
    return true;
}

int runTrend(CliContext &context, const QStringList &args)
{
    TrendArguments parsed;
    if (!parseArguments(args, &parsed))
        return context.fail(Usage);
    // The limit counts the earlier exams only; this exam is added later and is not part of it.
    if (parsed.exams.size() > kMaxTrendExams)
        return context.fail(
            QStringLiteral("最多只能选择 %1 次往次考试（给了 %2 次）！").arg(kMaxTrendExams).arg(parsed.exams.size()));
    Session *session = context.openSession();
    if (!session)
        return 1;
    // The earlier exams in the order given, this exam last.
    std::vector<std::unique_ptr<TrendExam>> read;
    for (const QString &exam : parsed.exams) {
        // An exam may be given as a file or a name; resolveExam turns either into the path that is
        // read.
        QString path;
        if (Status s = resolveExam(*session, exam, &path); !s)
            return context.fail(s.message());
        auto earlier = std::make_unique<TrendExam>();
        if (Status s = readEarlierTrendExam(*session, path, earlier.get()); !s)
            return context.fail(s.message());
        // read owns the exams. Each one is a separate heap object, so its address stays the same
        // when the vector grows.
        read.push_back(std::move(earlier));
    }
    auto current = std::make_unique<TrendExam>();
    if (Status s = readCurrentTrendExam(*session, current.get()); !s)
        return context.fail(s.message());
    read.push_back(std::move(current));

    // buildTrend takes plain pointers that own nothing. They point into read, which therefore has
    // to outlive the call, and they keep its order.
    std::vector<const TrendExam *> exams;
    for (const auto &exam : read)
        exams.push_back(exam.get());
    Trend trend;
    if (Status s = buildTrend(exams, parsed.request, &trend); !s)
        return context.fail(s.message());
    // The unique_ptr takes over the chart and deletes it on both the failing and the successful
    // return.
    std::unique_ptr<QChart> chart(charts::buildTrendChart(trend));
    if (Status s = charts::saveChartPng(chart.get(), parsed.png); !s)
        return context.fail(s.message());
    context.print(QStringLiteral("已保存“%1”。").arg(trend.title));
    if (!trend.note.isEmpty())
        context.print(trend.note);
    return 0;
}

// Drawing the chart needs the offscreen application, which main creates from this entry before the
// command runs.
const bool registered = registerCommand(
    {QStringLiteral("trend"),
     QStringLiteral("(--student 考号 | --school S [--class C]) FILE|NAME … --png OUT.png [--measure 名次|比均率]"),
     QStringLiteral("画一名学生、一所学校或一个班级在往次考试和本次考试中的片名次或比均率（本次在最后）"), runTrend,
     makeOffscreenApplication});

} // namespace

} // namespace tessarin::cli
