/*
 * Turns the stored results of the last 新高考 analysis into the numbers of two charts: one subject's
 * raw score to 赋分 curve, and the spread of 总分 per 类别. Both loaders read the settings first, refuse
 * an exam that is not 新高考, then check that the result tables exist before querying them. Scores
 * come from the tables, but axes and the order of the 类别 come from the settings as they are now.
 */
#include "gaokao/GaokaoCharts.h"

#include "gaokao/GaokaoSettings.h"
#include "gaokao/GaokaoTables.h"
#include "gaokao/Selections.h"
#include "query/ChartData.h"
#include "store/Database.h"
#include "store/RecordSet.h"
#include "store/SqlIdentifier.h"

#include <algorithm>
#include <cmath>

namespace tessarin {

namespace {

// Checks that the tables exist, not that they hold rows; each loader reports an empty result
// itself.
Status requireResults(Database &db)
{
    if (!db.tableExists(QStringLiteral("Xkcjb")) || !db.tableExists(QStringLiteral("Ffqjb")))
        return Status::failure(
            QStringLiteral("还没有进行新高考分析，请先在“数据分析”中选“新高考赋分与类别排名”进行分析！"));
    return Status::success();
}

// The highest 总分 the settings allow.
double topTotal(const GaokaoSettings &settings)
{
    // Of the 首选 subjects only the largest full mark counts, and converted subjects count no more
    // often than a student chooses them. With 语数外 at 150 each, 首选 at 100, four converted subjects
    // in 3+1+2 and a top grade of 100, the result is 450 + 100 + 2 * 100 = 750.
    double top = 0, first = 0;
    int converted = 0;
    for (qsizetype j = 0; j < settings.subjects.size(); ++j) {
        if (settings.isCompulsory(int(j)))
            top += settings.subjects[j].full;
        else if (settings.isFirst(int(j)))
            first = std::max(first, double(settings.subjects[j].full));
        else if (settings.isConverted(int(j)))
            ++converted;
    }
    int topGrade = 0;
    for (const GradeRule &g : settings.grades)
        topGrade = std::max(topGrade, g.upper);
    const int chosen = settings.mode == GaokaoMode::Elective ? 3 : 2;
    return top + first + double(std::min(chosen, converted)) * topGrade;
}

} // namespace

// *out is emptied first and then filled step by step, so a late failure leaves it partly filled;
// use it only on success. The same holds for loadCategoryTotals.
Status loadConversionCurve(Database &db, const QString &subject, ConversionCurve *out)
{
    *out = {};
    GaokaoSettings settings;
    if (Status s = loadGaokaoSettings(db, &settings); !s)
        return s;
    if (Status s = requireGaokaoExam(settings); !s)
        return s;
    const QStringList converted = settings.convertedSubjects();
    if (!converted.contains(subject))
        return Status::failure(
            QStringLiteral("赋分对照只用于赋分的科目，请选择%1之一！").arg(converted.join(QStringLiteral("、"))));
    if (Status s = requireResults(db); !s)
        return s;
    // The settings may have changed since the analysis, so a subject converted now can lack its
    // column in Xkcjb. Checking before the query turns that into a request to analyse again.
    const QStringList columns = db.columnNames(QStringLiteral("Xkcjb"));
    if (!columns.contains(subject + QStringLiteral("赋分")))
        return Status::failure(QStringLiteral("新高考成绩表中没有“%1赋分”：选科设置改过了，请重新分析！").arg(subject));

    out->title = subject + QStringLiteral("赋分对照");
    out->xName = subject + QStringLiteral("原始分");
    out->yName = QStringLiteral("赋分");
    for (const Subject &s : settings.subjects) {
        if (s.name == subject)
            out->xHigh = s.full;
    }
    // One raw score always has one grade and one 赋分: the conversion is a
    // function of the raw score among the subject's takers.
    const QString raw = quoteIdentifier(subject);
    RecordSet rows;
    // min() only picks the one value its group holds; count(*) is the number of takers at that raw
    // score.
    if (Status s = db.query(QStringLiteral("SELECT %1, min(%2), min(%3), count(*) FROM Xkcjb WHERE %1 IS NOT NULL "
                                           "AND %3 IS NOT NULL GROUP BY %1 ORDER BY %1")
                                .arg(raw, quoteIdentifier(subject + QStringLiteral("等级")),
                                     quoteIdentifier(subject + QStringLiteral("赋分"))),
                            {}, &rows);
        !s)
        return s;
    for (int r = 0; r < rows.rowCount(); ++r)
        out->points.append(
            {rows.value(r, 0).toDouble(), rows.value(r, 2).toDouble(), rows.text(r, 1), rows.value(r, 3).toInt()});
    if (out->points.isEmpty())
        return Status::failure(QStringLiteral("%1没有选考的学生有成绩，没有可画的赋分！").arg(subject));
    RecordSet grades;
    // Grades that nobody got are left out of the ranges.
    if (Status s = db.query(QStringLiteral("SELECT 等级, 原始分下限, 原始分上限 FROM Ffqjb WHERE 科目 = ? AND 人数 > 0 "
                                           "ORDER BY 序号, rowid"),
                            {subject}, &grades);
        !s)
        return s;
    for (int r = 0; r < grades.rowCount(); ++r)
        out->grades.append({grades.text(r, 0), grades.value(r, 1).toDouble(), grades.value(r, 2).toDouble()});
    // The axis starts at the lowest 赋分 rounded down to a ten and ends at the highest unrounded:
    // grades from 35 to 100 give 30 to 100. Without grade rules 1000 and 0 would survive the loop,
    // hence the fixed range below.
    int low = 1000, high = 0;
    for (const GradeRule &g : settings.grades) {
        low = std::min(low, g.lower);
        high = std::max(high, g.upper);
    }
    out->yLow = settings.grades.isEmpty() ? 0 : std::floor(low / 10.0) * 10;
    out->yHigh = settings.grades.isEmpty() ? 100 : high;
    return Status::success();
}

// Counts all rows first and builds the series afterwards, because a share needs the complete head
// count of its 类别.
Status loadCategoryTotals(Database &db, const CategoryTotalsRequest &request, GroupedBars *out)
{
    *out = {};
    GaokaoSettings settings;
    if (Status s = loadGaokaoSettings(db, &settings); !s)
        return s;
    if (Status s = requireGaokaoExam(settings); !s)
        return s;
    if (Status s = requireResults(db); !s)
        return s;
    // Raising width and top to at least 1 keeps the division valid and leaves at least one bin. A
    // top of 750 with width 200 gives ceil(3.75) = 4 bins, the last labelled 600-750.
    const int width = std::max(1, request.binWidth);
    const double top = std::max(1.0, topTotal(settings));
    const int bins = std::max(1, int(std::ceil(top / width)));
    for (int k = 0; k < bins; ++k)
        out->categories << QStringLiteral("%1-%2").arg(k * width).arg(std::min<double>((k + 1) * width, top));

    QString sql = QStringLiteral("SELECT 类别, 总分 FROM Xkcjb WHERE 总分 IS NOT NULL");
    QVariantList params;
    QString scope = gaokaoRegionName();
    if (!request.school.isEmpty()) {
        sql += QStringLiteral(" AND 学校 = ?");
        params << request.school;
        scope = request.school;
        // A class narrows only within a school; without a school className is ignored.
        if (!request.className.isEmpty()) {
            sql += QStringLiteral(" AND 班级 = ?");
            params << request.className;
            scope += request.className;
        }
    }
    RecordSet rows;
    if (Status s = db.query(sql, params, &rows); !s)
        return s;
    QStringList categories = settings.categories();
    QList<QList<int>> counts(categories.size(), QList<int>(bins, 0));
    QList<int> students(categories.size(), 0);
    for (int r = 0; r < rows.rowCount(); ++r) {
        const qsizetype c = categories.indexOf(rows.text(r, 0));
        // Rows whose 类别 the present settings do not name enter neither the bins nor the head
        // count, so shares refer to the counted students only.
        if (c < 0)
            continue;
        ++counts[c][distributionBin(rows.value(r, 1).toDouble(), width, bins)];
        ++students[c];
    }
    out->title = scope + QStringLiteral("各类别总分分布");
    out->measureName = request.shares ? QStringLiteral("占本类别人数(%)") : QStringLiteral("人数");
    for (qsizetype c = 0; c < categories.size(); ++c) {
        // Skipping an empty 类别 also keeps the share below from dividing by zero; 30 of 120
        // students in a bin give 25 percent.
        if (students[c] == 0)
            continue;
        BarSeriesValues series{QStringLiteral("%1（%2 人）").arg(categories[c]).arg(students[c]), {}};
        for (int k = 0; k < bins; ++k)
            series.values << (request.shares ? 100.0 * counts[c][k] / students[c] : double(counts[c][k]));
        out->series.append(series);
    }
    if (out->series.isEmpty())
        return Status::failure(scope + QStringLiteral("没有有总分的学生，没有可画的分布！"));
    return Status::success();
}

} // namespace tessarin
