/*
 * Builds the text that tells which run items count differently in a 新高考 exam. A fixed list pairs
 * items with a sentence on their change; items that other subsystems add are looked up by key at
 * each call. Every entry that remains becomes one line between a heading and a closing line.
 */
#include "gaokao/GaokaoNotice.h"

#include "gaokao/GaokaoSettings.h"
#include "stats/AnalysisRun.h"
#include "stats/RunItemCatalogue.h"

#include <QStringList>

namespace tessarin {

namespace {

// The items a 新高考 exam computes otherwise, and how. Items added by other
// subsystems are named by their keys and left out where they are not in the run.
struct ChangedItems
{
    QList<RunItem> items;
    const char *change;
    const char *addedKey = nullptr;
};

QString namesOf(const QList<RunItem> &items)
{
    QStringList names;
    for (const RunItem item : items)
        names << QStringLiteral("“%1”").arg(itemName(item));
    return names.join(QStringLiteral("、"));
}

} // namespace

QString gaokaoAnalysisNotice(Database &db)
{
    if (!isGaokaoExam(db))
        return {};
    // Settings that fail to load give an empty text, just as an ordinary exam does; the error is
    // not passed on from here.
    GaokaoSettings settings;
    if (!loadGaokaoSettings(db, &settings).ok() || settings.mode == GaokaoMode::Off)
        return {};
    // Off has returned above, so whatever is not FirstAndSecond is shown as 3+3.
    const QString mode = settings.mode == GaokaoMode::FirstAndSecond ? QStringLiteral("3+1+2") : QStringLiteral("3+3");
    const ChangedItems changed[] = {
        {{RunItem::TotalRank},
         "总分是新高考总分（语数外 + 首选科目原始分 + 再选科目赋分），班、校、片名次在学生自己的类别内计算，"
         "个人总分表最后多一列“类别”"},
        {{RunItem::SchoolTotal, RunItem::ClassTotal, RunItem::TotalBands},
         "按新高考总分统计，物理类、历史类合在一起（分类别的数字见类别统计表 Lbtjb）"},
        {{RunItem::Region, RunItem::School, RunItem::Class, RunItem::Teacher},
         "首选、再选（选考）科目只统计选了该科的学生"},
        {{},
         "选考科目只算选了该科的学生，总分按新高考总分，上线和临界生按各类别的分数线（Lbfsxb）、在类别内统计，"
         "总分的标准分在类别内计算",
         "quality"},
        {{}, "小题核对表（Xtjcb）不列没有选这一科的学生", "items"},
    };
    QStringList lines{QStringLiteral("本次是新高考考试（%1）。以下项目按新高考的规则统计：").arg(mode)};
    // An entry whose key finds no item is skipped whole, so the text has seven lines when both
    // keys are found and five when neither is.
    for (const ChangedItems &c : changed) {
        QList<RunItem> items = c.items;
        if (c.addedKey) {
            const std::optional<RunItem> added = findRunItem(QString::fromUtf8(c.addedKey));
            if (!added)
                continue;
            items << *added;
        }
        lines << QStringLiteral("· %1：%2。").arg(namesOf(items), QString::fromUtf8(c.change));
    }
    lines << QStringLiteral("· 赋分、类别统计和上线等新高考各表由“新高考赋分与类别排名”计算。");
    return lines.join(QLatin1Char('\n'));
}

} // namespace tessarin
