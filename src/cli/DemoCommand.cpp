// demo: a synthetic region in the data folder, then the whole analysis.
#include "app/Startup.h"
#include "cli/CliCommand.h"
#include "quality/QualitySettings.h"
#include "stats/AnalysisRun.h"
#include "stats/DemoRegion.h"

#include "editing/HeadCounts.h"
#include "store/Database.h"

#include <QElapsedTimer>

namespace tessarin::cli {

namespace {

bool takeNumber(const QStringList &args, qsizetype *i, long long *value)
{
    if (*i + 1 >= args.size())
        return false;
    bool ok = false;
    *value = args[*i + 1].toLongLong(&ok);
    *i += 1;
    return ok;
}

int runDemo(CliContext &context, const QStringList &args)
{
    DemoRegionOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        long long value = 0;
        const QString &option = args[i];
        if (!takeNumber(args, &i, &value) || value < 0 || value > 100000000)
            return context.fail(QStringLiteral(
                "用法: demo [--schools N] [--classes M] [--students K] [--seed S]（N、M、K、S 是整数）"));
        if (option == QLatin1String("--schools"))
            options.schools = int(value);
        else if (option == QLatin1String("--classes"))
            options.classesPerSchool = int(value);
        else if (option == QLatin1String("--students"))
            options.students = int(value);
        else if (option == QLatin1String("--seed"))
            options.seed = unsigned(value);
        else
            return context.fail(QStringLiteral("未知的选项：%1").arg(option));
    }

    Session &session = context.session();
    StartupResult startup;
    if (Status s = prepareStore(session, &startup); !s)
        return context.fail(s.message());
    Database &db = session.db();

    QElapsedTimer timer;
    timer.start();
    DemoRegionSummary summary;
    if (Status s = fillDemoRegion(db, options, &summary); !s)
        return context.fail(s.message());
    context.print(QStringLiteral("已生成演示数据：%1 个科目，%2 所学校，%3 个班级，%4 名学生（%5 秒）。")
                      .arg(summary.subjects)
                      .arg(summary.schools)
                      .arg(summary.classes)
                      .arg(summary.students)
                      .arg(timer.elapsed() / 1000.0, 0, 'f', 1));

    // Two admission lines, so that the quality analysis lists students near them.
    if (Status s = replaceCutLines(
            db, {{QStringLiteral("重点线"), QStringLiteral("800")}, {QStringLiteral("本科线"), QStringLiteral("650")}});
        !s)
        return context.fail(s.message());

    timer.restart();
    if (Status s = recountActualCounts(db); !s)
        return context.fail(s.message());
    // The whole analysis, as the analysis window runs it with every item ticked.
    SubjectList subjects;
    if (Status s = loadSubjects(db, &subjects); !s)
        return context.fail(s.message());
    RunOptions run;
    for (RunItem item : runOrder())
        run.items.insert(item);
    if (Status s = checkRun(db, run); !s)
        return context.fail(s.message());
    QStringList notices;
    const Status analysed = runAnalysis(
        db, subjects, run, [&](const QString &text) { context.print(text); }, &notices);
    for (const QString &notice : notices)
        context.print(notice);
    if (!analysed)
        return context.fail(analysed.message());
    context.print(QStringLiteral("分析统计用时 %1 秒。").arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    if (!startup.hint.isEmpty())
        context.print(startup.hint);
    return 0;
}

const bool registered = registerCommand(
    {QStringLiteral("demo"), QStringLiteral("[--schools N] [--classes M] [--students K] [--seed S]"),
     QStringLiteral("在数据文件夹中生成一个演示片区（科目、学校、班级、成绩、分段设置、上线分数线）并完成全部分析统计"),
     runDemo});

} // namespace

} // namespace tessarin::cli
