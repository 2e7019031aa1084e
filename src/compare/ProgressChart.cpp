/*
 * Turns the stored result of a comparison into a bar chart of schools, or of one school's classes.
 * loadProgressChart reads the rows of one subject, sorts them and fills names, values and ranks as
 * parallel lists. For the total, addCategoryProgress then adds the series per 类别, placing each
 * value by its group's position in those names, so it can run only once they are complete. The
 * caller's chart is assigned at the very end, so a failure leaves it as it was.
 */
#include "compare/ProgressChart.h"

#include "compare/ComparisonTables.h"
#include "store/Database.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tessarin {

namespace {

// A comparison of two 新高考 exams has a row per 类别's total (物理类总分 …)
// beside 总分: the chart of the total then draws one series per 类别, for the
// groups of the 总分 rows in their order.
Status addCategoryProgress(Database &db, const ProgressRequest &request, const QString &measure, Comparison *chart)
{
    RecordSet rows;
    // Matches 物理类总分 but not plain 总分, which has no 类 before it.
    const QString categoryRows = QStringLiteral("科目 LIKE '%类总分'");
    const Status s =
        request.classesOfSchool
            ? db.query(QStringLiteral("SELECT 科目, 班级, %1, 本次排名 FROM Bjtb WHERE %2 AND 学校 = ? ORDER BY rowid")
                           .arg(measure, categoryRows),
                       {request.school}, &rows)
            : db.query(QStringLiteral("SELECT 科目, 学校, %1, 本次排名 FROM Xjtb WHERE %2 ORDER BY rowid")
                           .arg(measure, categoryRows),
                       {}, &rows);
    if (!s)
        return s;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString category = rows.text(r, 0).chopped(2); // 物理类总分 → 物理类
        auto found = std::find_if(chart->categories.begin(), chart->categories.end(),
                                  [&](const CategoryValues &c) { return c.category == category; });
        if (found == chart->categories.end()) {
            // A new series starts with NaN and rank 0 for each group, so a group without a row in
            // this 类别 stays empty and the series is as long as `names`.
            chart->categories.append(
                {category, QList<double>(chart->names.size(), std::nan("")), QList<int>(chart->names.size(), 0)});
            // Appending may move the list's storage, so the iterator is taken anew.
            found = chart->categories.end() - 1;
        }
        // These rows come in table order while `names` is sorted by value, so the position is
        // found by name.
        const qsizetype at = chart->names.indexOf(rows.text(r, 1));
        if (at < 0)
            continue;
        found->values[at] = rows.value(r, 2).isNull() ? std::nan("") : rows.value(r, 2).toDouble();
        found->ranks[at] = rows.value(r, 3).toInt();
    }
    return Status::success();
}

} // namespace

Status loadProgressChart(Database &db, const ProgressRequest &request, Comparison *out)
{
    const QString table = request.classesOfSchool ? classChangeTable() : schoolChangeTable();
    if (!db.tableExists(table))
        return Status::failure(QStringLiteral("还没有与往次考试比较，请先在“与往次考试比较”中比较！"));
    const QString subject = request.subject.isEmpty() ? QStringLiteral("总分") : request.subject;
    const QString measure =
        request.measure == ProgressMeasure::RankChange ? QStringLiteral("排名进退") : QStringLiteral("比均率进退");
    // The measure's column is one of two fixed names, never a user's text.
    RecordSet rows;
    const Status s =
        request.classesOfSchool
            ? db.query(QStringLiteral("SELECT 班级, %1, 本次排名 FROM Bjtb WHERE 科目 = ? AND 学校 = ? ORDER BY rowid")
                           .arg(measure),
                       {subject, request.school}, &rows)
            : db.query(QStringLiteral("SELECT 学校, %1, 本次排名 FROM Xjtb WHERE 科目 = ? ORDER BY rowid").arg(measure),
                       {subject}, &rows);
    if (!s)
        return s;
    // A school or subject that the comparison does not hold ends here too, as its query succeeds
    // with no rows.
    if (rows.isEmpty())
        return Status::failure(QStringLiteral("没有数据！"));

    std::vector<int> order(size_t(rows.rowCount()));
    std::iota(order.begin(), order.end(), 0);
    auto value = [&](int r) { return rows.value(r, 1).isNull() ? std::nan("") : rows.value(r, 1).toDouble(); };
    // Values 3, empty, 5, 3 give the row order 2, 0, 3, 1; equal values keep their table order.
    // Empty values need a test of their own because NaN compares false with everything, which
    // would break the strict ordering the sort relies on.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const double va = value(a);
        const double vb = value(b);
        if (std::isnan(va) != std::isnan(vb))
            return !std::isnan(va);
        return va > vb;
    });
    Comparison chart;
    chart.title = (request.classesOfSchool ? request.school + QStringLiteral("各班") : QStringLiteral("各校")) +
                  subject + measure + QStringLiteral("（与上次考试比较）");
    chart.measureName = measure;
    for (const int r : order) {
        chart.names << rows.text(r, 0);
        chart.values << value(r);
        chart.ranks << rows.value(r, 2).toInt();
    }
    if (request.subject.isEmpty()) {
        if (Status c = addCategoryProgress(db, request, measure, &chart); !c)
            return c;
    }
    *out = chart;
    return Status::success();
}

} // namespace tessarin
