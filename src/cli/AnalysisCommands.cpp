// analyze: the analysis run of the analysis window, without the window.
#include "cli/CliCommand.h"
#include "stats/AnalysisRun.h"
#include "stats/BandLists.h"
#include "stats/ExamImage.h"
#include "stats/HeadCounts.h"
#include "stats/RunItemCatalogue.h"

#include "store/Database.h"

#include <algorithm>

namespace tessarin::cli {

namespace {

// True when the list names the item by its key (not only through "all").
bool namesItem(const QString &list, RunItem item)
{
    const QStringList keys = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    return std::any_of(keys.cbegin(), keys.cend(), [&](const QString &k) { return k.trimmed() == itemKey(item); });
}

const char *analyzeUsage = "[--basis 学生基数|参评人数|参考人数] [--items LIST]";

int runAnalyze(CliContext &context, const QStringList &args)
{
    RunOptions options;
    QString itemList = QStringLiteral("all");
    for (qsizetype i = 0; i < args.size(); i += 2) {
        const QString &option = args[i];
        if (i + 1 >= args.size())
            return context.fail(QStringLiteral("用法: analyze ") + QString::fromUtf8(analyzeUsage));
        const QString &value = args[i + 1];
        if (option == QLatin1String("--basis")) {
            if (!parseBasis(value, &options.basis))
                return context.fail(QStringLiteral("分析依据只能是 学生基数、参评人数 或 参考人数！"));
        } else if (option == QLatin1String("--items")) {
            itemList = value;
        } else {
            return context.fail(QStringLiteral("未知的选项：%1").arg(option));
        }
    }
    QString error;
    if (!parseItems(itemList, &options.items, &error))
        return context.fail(error);

    Session *session = context.openSession();
    if (!session)
        return 1;
    Database &db = session->db();
    SubjectList subjects;
    if (Status s = loadSubjects(db, &subjects); !s)
        return context.fail(s.message());
    // As the analysis window does when it opens: 参考人数 from the score rows,
    // read once into the image the items then compute from.
    ExamSource exam(db, subjects);
    if (Status s = recountActualCountsFrom(exam); !s)
        return context.fail(s.message());
    // Also as the window does: band tables for coefficients stored without them.
    if (Status s = generateMissingBandScoreTables(db); !s)
        return context.fail(s.message());

    // A first run over everything should not fail on bands nobody set up:
    // without band scores the subject bands are left out with a note. Named
    // in --items they keep the refusal.
    if (!namesItem(itemList, RunItem::SubjectBands) && options.items.contains(RunItem::SubjectBands) &&
        !db.tableExists(QStringLiteral("Fdb"))) {
        options.items.remove(RunItem::SubjectBands);
        context.print(QStringLiteral("你没进行分段系数设置！此项不统计。"));
    }
    if (Status s = checkRun(db, options); !s)
        return context.fail(s.message());
    // Nobody can enter settings here: a band item without them is left out,
    // as a No to the window's question does.
    for (const SettingQuestion &q : missingBandSettings(db, options)) {
        options.items.remove(q.item);
        context.print(q.question.left(q.question.indexOf(QStringLiteral("！")) + 1) + QStringLiteral("此项不统计。"));
    }

    // An item named in --items that has nothing to do in this exam says why.
    for (RunItem item : runOrder()) {
        if (options.items.contains(item) && namesItem(itemList, item)) {
            if (const QString note = runItemSkipNote(item, db); !note.isEmpty())
                context.print(note);
        }
    }
    QStringList notices;
    const Status run = runAnalysis(
        exam, options, [&](const QString &text) { context.print(text); }, &notices);
    for (const QString &notice : notices)
        context.print(notice);
    if (!run)
        return context.fail(run.message());
    context.print(completionMessage());
    return 0;
}

const bool registered = registerCommand(
    {QStringLiteral("analyze"), QString::fromUtf8(analyzeUsage),
     QStringLiteral("重新统计参考人数，检查后按固定顺序计算所选分析项目（默认全部，依据参评人数）"), runAnalyze});

} // namespace

} // namespace tessarin::cli
