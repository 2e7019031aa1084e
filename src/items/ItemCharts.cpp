/*
 * Fills chart data from the stored item analysis: a scatter of 难度 against 区分度, and bars that set
 * one class's 得分率 beside the region's. The figures are read and not recomputed, so a subject must
 * have been analysed first, and a missing table or an empty result is refused with a message.
 */
#include "items/ItemCharts.h"

#include "store/Database.h"

#include <algorithm>
#include <cmath>

namespace tessarin {

namespace {

QString notAnalysed(const QString &subject)
{
    return QStringLiteral("科目“%1”还没有试卷分析结果：请先录入小题设置与小题分，再在“数据分析”中勾选"
                          "“小题与试卷分析”后分析。")
        .arg(subject);
}

} // namespace

Status loadItemScatter(Database &db, const QString &subject, Scatter *out)
{
    *out = {};
    if (!db.tableExists(QStringLiteral("Xtfxb")))
        return Status::failure(notAnalysed(subject));
    RecordSet rows;
    if (Status s = db.query(QStringLiteral("SELECT 题号, 难度, 区分度 FROM Xtfxb WHERE 科目 = ? AND 难度 IS NOT NULL "
                                           "ORDER BY rowid"),
                            {subject}, &rows);
        !s)
        return s;
    if (rows.isEmpty())
        return Status::failure(notAnalysed(subject));
    out->title = QStringLiteral("%1 各题难度与区分度").arg(subject);
    out->xName = QStringLiteral("难度");
    out->yName = QStringLiteral("区分度");
    out->xLow = 0;
    out->xHigh = 1;
    out->xGuides = {0.3, 0.7};
    out->yGuides = {0.2, 0.3, 0.4};
    // The range starts at 0 to 0.6 and only grows, so the guides up to 0.4 are always inside it.
    double low = 0, high = 0.6;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const ScatterPoint p{rows.text(r, 0), rows.value(r, 1).toDouble(), rows.value(r, 2).toDouble()};
        low = std::min(low, p.y);
        high = std::max(high, p.y);
        out->points << p;
    }
    // Whole tenths around the points, so that the guides fall on ticks.
    out->yLow = std::floor(low * 10 - 0.5) / 10;
    // Half a tenth is added before rounding outwards, so no point lies on the edge: a highest
    // value of 0.6 gives 0.7, a lowest of 0 gives -0.1.
    out->yHigh = std::ceil(high * 10 + 0.5) / 10;
    return Status::success();
}

Status loadClassItemRates(Database &db, const QString &subject, const QString &school, const QString &className,
                          GroupedBars *out)
{
    *out = {};
    if (!db.tableExists(QStringLiteral("Xtdwb")) || !db.tableExists(QStringLiteral("Xtfxb")))
        return Status::failure(notAnalysed(subject));
    RecordSet rows;
    // The school and class stand in the join condition and not in WHERE, so an item without a row
    // for the class still appears, with an empty class rate.
    if (Status s = db.query(QStringLiteral("SELECT f.题号, d.得分率, f.得分率 FROM Xtfxb f LEFT JOIN Xtdwb d "
                                           "ON d.科目 = f.科目 AND d.题号 = f.题号 AND d.学校 = ? AND d.班级 = ? "
                                           "WHERE f.科目 = ? ORDER BY f.rowid"),
                            {school, className, subject}, &rows);
        !s)
        return s;
    bool any = false;
    BarSeriesValues unit{QStringLiteral("%1%2").arg(school, className), {}};
    BarSeriesValues region{QStringLiteral("全片"), {}};
    for (int r = 0; r < rows.rowCount(); ++r) {
        out->categories << rows.text(r, 0);
        // Set once the class has a rate in at least one item; otherwise there is nothing to
        // compare.
        any = any || !rows.value(r, 1).isNull();
        // NaN keeps a missing rate apart from a rate of 0 and both series as long as the
        // categories.
        unit.values << (rows.value(r, 1).isNull() ? std::nan("") : rows.value(r, 1).toDouble());
        region.values << (rows.value(r, 2).isNull() ? std::nan("") : rows.value(r, 2).toDouble());
    }
    if (!any)
        return Status::failure(
            QStringLiteral("%1%2 在科目“%3”中没有参加试卷分析的学生！").arg(school, className, subject));
    out->title = QStringLiteral("%1%2 %3 各题得分率").arg(school, className, subject);
    out->measureName = QStringLiteral("得分率(%)");
    out->series = {unit, region};
    return Status::success();
}

} // namespace tessarin
