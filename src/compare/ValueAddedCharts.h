#pragma once

#include "query/EstimateChartData.h"
#include "store/Status.h"

#include <QString>

namespace tessarin {

class Database;

// The numbers of the value-added charts, read from the last evaluation's
// tables. Each is refused with a message (to evaluate first, or that the
// subject was not evaluated) in place of an empty chart. `subject` empty: 总分.

// 入口–出口散点图: every matched student's 入口标准分 against his 出口标准分
// (Zzxsb), the line y = r·x of the subject's 相关系数 (Zzmxb; none when the
// total was fitted within several 类别), and the students of `school` (and
// `className`) highlighted. A group of more than kPointsDrawn students is drawn
// as every k-th of them, and its legend says so.
constexpr int kPointsDrawn = 4000;
// The group of `points` as drawn: every k-th of them for the least k that
// leaves at most kPointsDrawn, named "NAME（N 人）" or, thinned,
// "NAME（N 人，图中每 k 人画 1 人）".
PointGroup pointGroupOf(const QString &name, const QList<QPointF> &points, bool highlighted);
Status loadValueAddedScatter(Database &db, const QString &subject, const QString &school, const QString &className,
                             PointCloud *out);

// 增值排序图: the units of one level sorted by 增值 (highest first, equal
// values in table order) with 下限–上限 and 收缩增值 beside each (Zzpjb).
// Units without a value (no matched student) are left out and counted in
// the note.
enum class ValueAddedUnits { Schools, ClassesOfSchool, TeachersOfSchool };
Status loadValueAddedRanking(Database &db, const QString &subject, ValueAddedUnits units, const QString &school,
                             RankedEstimates *out);

// 等级转移表: the 5 × 5 counts of 入口等级 against 出口等级 (Zzzyb) of the
// region, of `school`, or of its class `className`.
Status loadValueAddedTransitions(Database &db, const QString &subject, const QString &school, const QString &className,
                                 ShadedCounts *out);

// "还没有进行增值评价…": what every chart says without an evaluation.
QString noValueAddedMessage();

} // namespace tessarin
