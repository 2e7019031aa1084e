/*
 * Turns the stored results of the last value-added evaluation into data for three charts: a
 * scatter of entry against exit scores, a ranking of units and a 5 × 5 transition grid. The three
 * loaders follow one path: they resolve the subject, let checkEvaluated refuse a missing
 * evaluation, query one result table and build a local chart object. That object is copied to the
 * output only at the end, so a refused or failed load leaves the caller's object as it was.
 * Nothing is computed anew here except the axis range, the thinning of points and the sort order.
 */
#include "compare/ValueAddedCharts.h"

#include "compare/ValueAddedEvaluation.h"
#include "compare/ValueAddedTables.h"
#include "store/Database.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tessarin {

namespace {

QString subjectName(const QString &subject)
{
    return subject.isEmpty() ? QStringLiteral("总分") : subject;
}

// The subject was evaluated: its model rows exist.
Status checkEvaluated(Database &db, const QString &subject)
{
    // The record of an evaluation is looked for before Zzmxb is queried, so an exam never
    // evaluated gets the advice to evaluate first and not a query error or the message about this
    // one subject.
    if (!hasValueAdded(db))
        return Status::failure(noValueAddedMessage());
    RecordSet rows;
    if (Status s = db.query(QStringLiteral("SELECT 1 FROM Zzmxb WHERE 科目 = ? LIMIT 1"), {subject}, &rows); !s)
        return s;
    if (rows.isEmpty())
        return Status::failure(
            QStringLiteral("“%1”没有增值评价的结果：两次考试都有分数的学生太少，或分数全部相同。").arg(subject));
    return Status::success();
}

// NULL becomes NaN and not 0, since 0 is a real value here (exactly as expected); the ranking
// tests for NaN to find a missing interval.
double valueOf(const RecordSet &rows, int r, int c)
{
    return rows.value(r, c).isNull() ? std::nan("") : rows.value(r, c).toDouble();
}

// A NUMERIC value as the engine keeps it: a whole one as an integer.
double storedNumber(const Statement &row, int column)
{
    return row.storage(column) == Statement::Storage::Integer ? double(row.integer(column)) : row.real(column);
}

// The texts are compared whole, so they must stay equal to the 评价 texts stored in Zzpjb. Any other
// text, an empty one included, falls through to Expected.
EstimateTone toneOf(const QString &verdict)
{
    if (verdict == QStringLiteral("显著高于预期"))
        return EstimateTone::Above;
    if (verdict == QStringLiteral("显著低于预期"))
        return EstimateTone::Below;
    if (verdict == QStringLiteral("人数不足"))
        return EstimateTone::NotJudged;
    return EstimateTone::Expected;
}

} // namespace

PointGroup pointGroupOf(const QString &name, const QList<QPointF> &points, bool highlighted)
{
    // The division rounds up: 4000 points give step 1, 4001 give 2, and 9000 give 3, which draws
    // 3000. No points would give 0, and the max with 1 keeps the loop below advancing.
    const qsizetype step = std::max<qsizetype>(1, (points.size() + kPointsDrawn - 1) / kPointsDrawn);
    PointGroup group;
    group.highlighted = highlighted;
    for (qsizetype i = 0; i < points.size(); i += step)
        group.points << points[i];
    // The number shown is that of all students in the group, not of the points left after
    // thinning.
    group.name = step == 1 ? QStringLiteral("%1（%2 人）").arg(name).arg(points.size())
                           : QStringLiteral("%1（%2 人，图中每 %3 人画 1 人）").arg(name).arg(points.size()).arg(step);
    return group;
}

QString noValueAddedMessage()
{
    return QStringLiteral("还没有进行增值评价，请先在“与往次考试比较”→“增值评价”中评价！");
}

Status loadValueAddedScatter(Database &db, const QString &subject, const QString &school, const QString &className,
                             PointCloud *out)
{
    const QString name = subjectName(subject);
    if (Status s = checkEvaluated(db, name); !s)
        return s;
    RecordSet model;
    // A NULL 相关系数 is no error: the chart is then built without the line.
    if (Status s = db.query(QStringLiteral("SELECT 相关系数 FROM Zzmxb WHERE 科目 = ? ORDER BY rowid LIMIT 1"), {name},
                            &model);
        !s)
        return s;
    // Streamed: a region's students are kept only as points, not as rows.
    Status status;
    Statement rows = db.prepare(QStringLiteral("SELECT 学校, 班级, 入口标准分, 出口标准分 FROM Zzxsb WHERE 科目 = ? "
                                               "ORDER BY rowid"),
                                &status);
    if (!status)
        return status;
    if (Status s = rows.bind({name}); !s)
        return s;
    const QString unit = className.isEmpty() ? school : school + className;
    // The names are converted to UTF-8 once, so that each streamed row is compared by its bytes
    // without building a QString for it.
    const QByteArray schoolText = school.toUtf8();
    const QByteArray classText = className.toUtf8();
    QList<QPointF> others, chosen;
    // Starting at 1 keeps a usable range when all scores lie near 0: the edge is then ceil(2.2) /
    // 2 = 1.5.
    double reach = 1;
    while (rows.next()) {
        const QPointF p(storedNumber(rows, 2), storedNumber(rows, 3));
        reach = std::max({reach, std::fabs(p.x()), std::fabs(p.y())});
        // An empty school highlights nobody. With a school but no class the whole school is
        // chosen; a class counts only within its school, as class names may repeat between
        // schools.
        const bool inUnit =
            !school.isEmpty() && rows.bytes(0) == schoolText && (className.isEmpty() || rows.bytes(1) == classText);
        (inUnit ? chosen : others) << p;
    }
    // The loop also ends when reading fails, so the status is asked afterwards; without this a
    // broken read would pass for a smaller region.
    if (!rows.status())
        return rows.status();
    PointCloud cloud;
    cloud.title = QStringLiteral("%1入口–出口散点图").arg(name) +
                  (school.isEmpty() ? QString() : QStringLiteral("（突出%1）").arg(unit));
    cloud.xName = QStringLiteral("入口标准分（上次考试）");
    cloud.yName = QStringLiteral("出口标准分（本次考试）");
    // The same range both ways, so that the line's slope reads as drawn.
    const double edge = std::ceil(reach * 2 + 0.2) / 2;
    // The edge is the farthest coordinate rounded up to a half with about 0.1 to spare: a reach of
    // 2.3 gives ceil(4.8) / 2 = 2.5, and 2.45 gives ceil(5.1) / 2 = 3. The axes are symmetric
    // about 0.
    cloud.xLow = cloud.yLow = -edge;
    cloud.xHigh = cloud.yHigh = edge;
    // Only a requested unit can be refused here.
    if (!school.isEmpty() && chosen.isEmpty())
        return Status::failure(QStringLiteral("%1在“%2”中没有匹配的学生！").arg(unit, name));
    if (!others.isEmpty())
        cloud.groups << pointGroupOf(school.isEmpty() ? QStringLiteral("全片学生") : QStringLiteral("其他学生"), others,
                                     false);
    if (!chosen.isEmpty())
        cloud.groups << pointGroupOf(unit, chosen, true);
    // The line passes through the origin with slope r: with r = 0.8, an entry score of 1.5
    // predicts an exit score of 1.2.
    if (!model.isEmpty() && !model.value(0, 0).isNull()) {
        const double r = model.value(0, 0).toDouble();
        cloud.lines << FitLine{QStringLiteral("预期：y = %1·x（相关系数）").arg(QString::number(r, 'f', 3)), 0, r};
    }
    *out = cloud;
    return Status::success();
}

Status loadValueAddedRanking(Database &db, const QString &subject, ValueAddedUnits units, const QString &school,
                             RankedEstimates *out)
{
    const QString name = subjectName(subject);
    if (Status s = checkEvaluated(db, name); !s)
        return s;
    // Indexed by the number of the ValueAddedUnits value, so the entries must keep the order of
    // that enum: schools, classes, teachers.
    const struct
    {
        const char *level;
        const char *column;
        const char *caption;
    } kinds[] = {{"学校", "学校", "各校"}, {"班级", "班级", "各班"}, {"教师", "教师", "任课教师"}};
    const auto &kind = kinds[int(units)];
    const bool bySchool = units != ValueAddedUnits::Schools;
    if (bySchool && school.isEmpty())
        return Status::failure(QStringLiteral("请选择一所学校！"));
    // The name column is one of three fixed names, never a user's text.
    RecordSet rows;
    // The school is bound twice: an empty text satisfies the first half of the condition and lets
    // every school through, any other text must equal 学校. For the schools' chart the caller's
    // school is ignored. The column positions read below follow this SELECT.
    if (Status s = db.query(
            QStringLiteral("SELECT %1, 增值, 下限, 上限, 收缩增值, 评价, 匹配人数 FROM Zzpjb "
                           "WHERE 科目 = ? AND 层级 = ? AND (? = '' OR 学校 = ?) ORDER BY rowid")
                .arg(QString::fromUtf8(kind.column)),
            {name, QString::fromUtf8(kind.level), bySchool ? school : QString(), bySchool ? school : QString()}, &rows);
        !s)
        return s;
    RankedEstimates chart;
    chart.title = (bySchool ? school : QString()) + QString::fromUtf8(kind.caption) + name +
                  QStringLiteral("增值排序图（竖线为 95% 区间）");
    // For the total the evaluation takes each class's head teacher as its teacher, so the title
    // speaks of 班主任 in place of 任课教师.
    if (units == ValueAddedUnits::TeachersOfSchool && name == QStringLiteral("总分"))
        chart.title = school + QStringLiteral("各班主任总分增值排序图（竖线为 95% 区间）");
    chart.valueName = QStringLiteral("增值（标准分）");
    chart.besideName = QStringLiteral("收缩增值");
    int withoutValue = 0;
    for (int r = 0; r < rows.rowCount(); ++r) {
        // Units without a value are dropped before the sort, where a NaN would break the ordering
        // that the comparison must supply.
        if (rows.value(r, 1).isNull()) {
            ++withoutValue;
            continue;
        }
        RankedEstimate e;
        e.name = rows.text(r, 0);
        e.value = valueOf(rows, r, 1);
        e.low = valueOf(rows, r, 2);
        e.high = valueOf(rows, r, 3);
        e.beside = valueOf(rows, r, 4);
        e.verdict = rows.text(r, 5);
        e.count = rows.value(r, 6).toInt();
        e.tone = toneOf(e.verdict);
        // A unit of one student has no interval of its own: its bar is its point.
        if (std::isnan(e.low) || std::isnan(e.high))
            e.low = e.high = e.value;
        chart.items << e;
    }
    // Also reached when the query found units but none of them has a value; the note is then never
    // shown.
    if (chart.items.isEmpty())
        return Status::failure(QStringLiteral("没有数据！"));
    std::stable_sort(chart.items.begin(), chart.items.end(),
                     [](const RankedEstimate &a, const RankedEstimate &b) { return a.value > b.value; });
    if (withoutValue > 0)
        chart.note = QStringLiteral("另有 %1 个单位没有匹配的学生，未画出").arg(withoutValue);
    *out = chart;
    return Status::success();
}

Status loadValueAddedTransitions(Database &db, const QString &subject, const QString &school, const QString &className,
                                 ShadedCounts *out)
{
    const QString name = subjectName(subject);
    if (Status s = checkEvaluated(db, name); !s)
        return s;
    // The level is needed besides the names because the three kinds of rows share one table; it
    // follows from which of the two names are given.
    const QString level = school.isEmpty()      ? QStringLiteral("全片")
                          : className.isEmpty() ? QStringLiteral("学校")
                                                : QStringLiteral("班级");
    RecordSet rows;
    // The names not used at a level may be NULL in the table; coalesce makes them equal to the
    // empty text the caller passes.
    if (Status s = db.query(QStringLiteral("SELECT 入口等级, 出口等级, 人数 FROM Zzzyb WHERE 科目 = ? AND 层级 = ? "
                                           "AND coalesce(学校, '') = ? AND coalesce(班级, '') = ? ORDER BY rowid"),
                            {name, level, school, className}, &rows);
        !s)
        return s;
    const QString unit = school.isEmpty() ? QStringLiteral("全片") : school + className;
    if (rows.isEmpty())
        return Status::failure(QStringLiteral("%1在“%2”中没有匹配的学生！").arg(unit, name));
    ShadedCounts grid;
    grid.title = QStringLiteral("%1%2等级转移表（1 为最好的五分之一）").arg(unit, name);
    grid.rowName = QStringLiteral("入口等级");
    grid.columnName = QStringLiteral("出口等级");
    for (int b = 1; b <= 5; ++b) {
        grid.rows << QString::number(b);
        grid.columns << QString::number(b);
    }
    // Filled with zeros first, so that a pair of bands without a row in the table shows as 0.
    grid.counts = QList<QList<int>>(5, QList<int>(5, 0));
    for (int r = 0; r < rows.rowCount(); ++r) {
        const int from = rows.value(r, 0).toInt();
        const int to = rows.value(r, 1).toInt();
        // The bands are used as indexes, so a value outside 1 … 5 is skipped; a pair (2, 5) goes
        // to counts[1][4].
        if (from >= 1 && from <= 5 && to >= 1 && to <= 5)
            grid.counts[from - 1][to - 1] = rows.value(r, 2).toInt();
    }
    *out = grid;
    return Status::success();
}

} // namespace tessarin
