// demo: a synthetic region in the data folder, then the whole analysis.
#include "app/DemoData.h"
#include "app/Startup.h"
#include "cli/CliCommand.h"

#include <QElapsedTimer>

namespace tessarin::cli {

namespace {

// Reads the word after position *i as a whole number and moves *i onto it, so that the caller's
// ++i lands on the next option. Returns false when there is no such word, leaving *i alone, or
// when the word is not a number.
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
        // Handled ahead of takeNumber because its value is not a number. A missing value arrives
        // as an empty string and fails the check below.
        if (option == QLatin1String("--gaokao")) {
            options.gaokao = args.value(++i);
            if (options.gaokao != QLatin1String("3+1+2") && options.gaokao != QLatin1String("3+3"))
                return context.fail(QStringLiteral("用法: demo --gaokao 3+1+2|3+3"));
            continue;
        }
        // The upper limit fits both int and unsigned, so the casts below lose nothing. The number
        // is checked before the option's name: “--foo 3” is told as an unknown option, “--foo”
        // alone gets the usage.
        if (!takeNumber(args, &i, &value) || value < 0 || value > 100000000)
            return context.fail(QStringLiteral("用法: demo [--schools N] [--classes M] [--students K] [--seed S] "
                                               "[--gaokao 3+1+2|3+3]（N、M、K、S 是整数）"));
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

    // Takes session() without opening it, since the data folder may not hold a data.dat yet;
    // prepareStore has to succeed before the demo data is loaded.
    Session &session = context.session();
    StartupResult startup;
    if (Status s = prepareStore(session, &startup); !s)
        return context.fail(s.message());

    // Started after prepareStore, so the seconds reported leave out preparing the store: 12345 ms
    // is shown as 12.3.
    QElapsedTimer timer;
    timer.start();
    DemoRegionSummary summary;
    QStringList notices;
    const Status loaded = loadDemoData(
        session, options, [&](const QString &text) { context.print(text); }, &notices, &summary);
    // Printed before the result is looked at, so notices gathered ahead of a failure still appear.
    for (const QString &notice : notices)
        context.print(notice);
    if (!loaded)
        return context.fail(loaded.message());
    context.print(
        QStringLiteral("已生成演示数据：%1 个科目，%2 所学校，%3 个班级，%4 名学生，并完成全部分析统计（%5 秒）。")
            .arg(summary.subjects)
            .arg(summary.schools)
            .arg(summary.classes)
            .arg(summary.students)
            .arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    if (!startup.hint.isEmpty())
        context.print(startup.hint);
    return 0;
}

const bool registered = registerCommand(
    {QStringLiteral("demo"), QStringLiteral("[--schools N] [--classes M] [--students K] [--seed S]"),
     QStringLiteral("在数据文件夹中生成一个演示片区（科目、学校、班级、成绩、分段设置、上线分数线）并完成全部分析统计；"
                    "加 --gaokao 3+1+2|3+3 则生成高中新高考片区（选科、类别分数线、新高考赋分与类别排名）"),
     runDemo});

} // namespace

} // namespace tessarin::cli
