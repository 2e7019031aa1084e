/*
 * Reads the rows of one scope from Zhtjb and turns them into the bars, groups and titles of a
 * chart. The settings give the order of the 类别, the stored row order gives the order of the bars
 * within one, and the request filters by 类别 and picks head counts or shares. A table without rows
 * and a scope without bars both end in a message.
 */
#include "gaokao/CombinationChart.h"

#include "exchange/TableExport.h"
#include "gaokao/GaokaoSettings.h"
#include "gaokao/GaokaoTables.h"
#include "store/Database.h"
#include "store/RecordSet.h"

namespace tessarin {

Status loadCombinationChart(Database &db, const CombinationChartRequest &request, ColouredBars *out)
{
    *out = ColouredBars();
    if (!tableHasRows(db, QStringLiteral("Zhtjb")))
        return Status::failure(QStringLiteral("还没有进行新高考分析（组合统计表 Zhtjb 没有数据），"
                                              "请先在“统计分析”中勾选“新高考赋分与类别排名”进行分析！"));
    GaokaoSettings settings;
    if (Status s = loadGaokaoSettings(db, &settings); !s)
        return s;
    // The analysis writes the region's rows under this same name in 学校, so an empty school finds
    // them.
    const QString scope = request.school.isEmpty() ? gaokaoRegionName() : request.school;
    RecordSet rows;
    if (Status s = db.query(QStringLiteral("SELECT 类别, 组合, 人数, 占比, 总分平均分 FROM Zhtjb WHERE 学校 = ? "
                                           "ORDER BY rowid"),
                            {scope}, &rows);
        !s)
        return s;
    // 类别 the settings no longer name (changed since the analysis) follow.
    QStringList categories = settings.categories();
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (!categories.contains(rows.text(r, 0)))
            categories << rows.text(r, 0);
    }
    for (int g = 0; g < categories.size(); ++g) {
        if (!request.category.isEmpty() && categories[g] != request.category)
            continue;
        bool any = false;
        for (int r = 0; r < rows.rowCount(); ++r) {
            if (rows.text(r, 0) != categories[g])
                continue;
            any = true;
            const int count = rows.value(r, 2).toInt();
            const double share = rows.value(r, 3).toDouble();
            const QString average =
                rows.value(r, 4).isNull() ? QStringLiteral("无") : QString::number(rows.value(r, 4).toDouble(), 'f', 2);
            // The group's number is taken before its name is appended below, so a 类别 without rows
            // leaves no gap: if the first has none, the second becomes group 0. The hover text
            // gives count and share whichever of them is the bar's height.
            out->bars.append({rows.text(r, 1), int(out->groups.size()), request.shares ? share : double(count),
                              QStringLiteral("%1 %2 %3：%4 人，占 %5%，总分平均分 %6")
                                  .arg(scope, categories[g], rows.text(r, 1))
                                  .arg(count)
                                  .arg(QString::number(share, 'f', 2), average)});
        }
        if (any)
            out->groups << categories[g];
    }
    const QString scopeName = scope + request.category;
    if (out->bars.isEmpty())
        return Status::failure(QStringLiteral("%1没有选科组合的统计！").arg(scopeName));
    out->title = scopeName + QStringLiteral("各选科组合人数") + (request.shares ? QStringLiteral("占比") : QString());
    out->measureName = request.shares ? QStringLiteral("占比(%)") : QStringLiteral("人数");
    out->decimals = request.shares ? 2 : 0;
    return Status::success();
}

} // namespace tessarin
