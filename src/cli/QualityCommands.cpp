// quality-settings: the parameters and admission lines of the quality analysis.
#include "cli/CliCommand.h"
#include "gaokao/GaokaoSettings.h"
#include "quality/CategoryLines.h"
#include "quality/QualitySettings.h"
#include "store/Database.h"
#include "store/RecordSet.h"

namespace tessarin::cli {

namespace {

// This one text serves both the registered help entry and the usage error, so an option added to
// the loop in runQualitySettings has to be added here too.
const char *settingsUsage = "[--low PCT] [--group PCT] [--margin N] [--line 名称:分数 …] [--no-lines]";

void printSettings(CliContext &context, const QualitySettings &settings)
{
    context.out() << QStringLiteral("%1：%2%\n").arg(lowPercentName()).arg(settings.lowPercent);
    context.out() << QStringLiteral("%1：%2%\n").arg(groupPercentName()).arg(settings.groupPercent);
    context.out() << QStringLiteral("%1：%2分\n").arg(marginName()).arg(settings.margin);
    if (settings.lines.isEmpty())
        context.out() << QStringLiteral("分数线：（未设置）\n");
    for (const CutLine &line : settings.lines)
        context.out() << QStringLiteral("分数线：%1 %2分\n").arg(line.name).arg(line.score);
}

// A 新高考 exam counts its 类别's lines instead, and says so.
Status printCategoryLines(CliContext &context, Database &db)
{
    if (!isGaokaoExam(db))
        return Status::success();
    RecordSet lines;
    if (Status s = listCategoryLines(db, &lines); !s)
        return s;
    context.out() << QStringLiteral("本次考试是新高考考试：上线与临界生按类别分数线统计（用 gaokao line 设置），"
                                    "上面的统一分数线不使用。\n");
    if (lines.isEmpty())
        context.out() << QStringLiteral("类别分数线：（未设置）\n");
    for (int r = 0; r < lines.rowCount(); ++r)
        context.out()
            << QStringLiteral("类别分数线：%1 %2 %3分\n").arg(lines.text(r, 0), lines.text(r, 1), lines.text(r, 2));
    return Status::success();
}

int runQualitySettings(CliContext &context, const QStringList &args)
{
    const QString usage = QStringLiteral("用法: quality-settings ") + QString::fromUtf8(settingsUsage);
    // A null string here means the option was not typed; or_ below relies on that when it falls
    // back to the stored value.
    QString low, group, margin;
    bool parametersGiven = false;
    bool linesGiven = false;
    QList<QPair<QString, QString>> lines;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &option = args[i];
        // Takes no value, so it is handled before the test for a following argument. It only marks
        // the lines as given: with no --line beside it, replaceCutLines receives an empty list.
        if (option == QLatin1String("--no-lines")) {
            linesGiven = true;
            continue;
        }
        if (i + 1 >= args.size())
            return context.fail(usage);
        const QString value = args[++i];
        if (option == QLatin1String("--low"))
            low = value;
        else if (option == QLatin1String("--group"))
            group = value;
        else if (option == QLatin1String("--margin"))
            margin = value;
        else if (option == QLatin1String("--line")) {
            // Splits at the last colon, so a name may contain one itself: "A:B:520" gives the name
            // "A:B" and the score "520". The score stays text here and is judged by
            // replaceCutLines.
            const qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
            if (colon < 0)
                return context.fail(QStringLiteral("分数线要写成 名称:分数，例如 本科线:520！"));
            lines.append({value.left(colon), value.mid(colon + 1)});
            linesGiven = true;
            continue;
        } else
            return context.fail(usage);
        // Reached only after --low, --group or --margin, because --line and --no-lines continue
        // the loop earlier.
        parametersGiven = true;
    }

    Session *session = context.openSession();
    if (!session)
        return 1;
    Database &db = session->db();
    QualitySettings current;
    // With options given, a failed load is only printed and the new values are still stored.
    // Without options it is passed over here, because the load after the commit fails the command
    // with its message.
    if (Status s = loadQualitySettings(db, &current); !s && (parametersGiven || linesGiven))
        context.print(s.message());
    // Parameters and lines share one transaction, so a refused line returns before the commit and
    // leaves the parameters typed with it uncommitted as well.
    Transaction tx(db);
    if (!tx.status())
        return context.fail(tx.status().message());
    if (parametersGiven) {
        // An option left out keeps its stored value.
        const auto or_ = [](const QString &typed, int stored) {
            return typed.isNull() ? QString::number(stored) : typed;
        };
        if (Status s = storeQualityParameters(db, or_(low, current.lowPercent), or_(group, current.groupPercent),
                                              or_(margin, current.margin));
            !s)
            return context.fail(s.message());
    }
    if (linesGiven) {
        // Stays -1 unless replaceCutLines names the line it refused. The index counts from 0 and
        // the message from 1, so 0 is shown as 第 1 条.
        int refused = -1;
        if (Status s = replaceCutLines(db, lines, &refused); !s) {
            if (refused >= 0)
                return context.fail(QStringLiteral("第 %1 条分数线“%2:%3”：%4")
                                        .arg(refused + 1)
                                        .arg(lines[refused].first, lines[refused].second, s.message()));
            return context.fail(s.message());
        }
    }
    if (Status s = tx.commit(); !s)
        return context.fail(s.message());
    // Reads the settings back, so the output shows what the file now holds and not what was typed.
    // A call without options comes here too, having stored nothing.
    QualitySettings stored;
    if (Status s = loadQualitySettings(db, &stored); !s)
        return context.fail(s.message());
    printSettings(context, stored);
    if (Status s = printCategoryLines(context, db); !s)
        return context.fail(s.message());
    return 0;
}

// Exists for its initializer, which registers the command during static initialization, before
// main looks through commands().
const bool registered =
    registerCommand({QStringLiteral("quality-settings"), QString::fromUtf8(settingsUsage),
                     QStringLiteral("设置质量分析的低分比例、区分比例、临界分差和上线分数线（不带选项时列出当前设置）"),
                     runQualitySettings});

} // namespace

} // namespace tessarin::cli
