/*
 * Turns the score rows of Fszb into the boxes of one plot. loadBoxPlot() builds an SQL expression
 * for the subject or the total, collects the scores by school or class and hands each group to
 * scoreBoxOf(), which sorts it and takes the median and quartiles through medianOf(). Nothing is
 * kept between calls, and a failure can leave the result partly filled, so it counts only on
 * success.
 */
#include "query/BoxPlotData.h"

#include "store/Database.h"
#include "store/SqlIdentifier.h"

#include <algorithm>
#include <map>

namespace tessarin {

namespace {

// The range must be sorted and hold at least one score. An odd count has a middle score; with
// four, the scores at 1 and 2 are averaged.
double medianOf(const double *begin, const double *end)
{
    const std::ptrdiff_t n = end - begin;
    return n % 2 ? begin[n / 2] : (begin[n / 2 - 1] + begin[n / 2]) / 2;
}

} // namespace

ScoreBox scoreBoxOf(const QString &name, std::vector<double> scores)
{
    std::sort(scores.begin(), scores.end());
    ScoreBox box;
    box.name = name;
    box.count = int(scores.size());
    const double *begin = scores.data();
    const double *end = begin + scores.size();
    // Integer division leaves the middle score of an odd count out of both halves. For 2, 4, 6, 8
    // it gives 2, so the quartiles are 3 and 7 around a median of 5.
    const std::ptrdiff_t half = box.count / 2;
    box.lowest = scores.front();
    box.highest = scores.back();
    box.median = medianOf(begin, end);
    // One score has no halves: its quartiles are the score itself.
    box.lowerQuartile = half ? medianOf(begin, begin + half) : box.median;
    box.upperQuartile = half ? medianOf(end - half, end) : box.median;
    return box;
}

Status loadBoxPlot(Database &db, const SubjectList &subjects, const BoxPlotRequest &request, BoxPlot *out)
{
    *out = BoxPlot();
    QString value;
    if (request.subject.isEmpty()) {
        // The total of a row with an empty score is empty.
        QStringList terms;
        for (const Subject &s : subjects) {
            terms << quoteIdentifier(s.name);
            out->fullMarks += s.full;
        }
        // An SQL sum is NULL as soon as one term is, so IS NOT NULL below drops rows that lack a
        // subject. Without subjects the text stays empty and is refused before the query.
        value = terms.join(QLatin1Char('+'));
    } else {
        const auto subject =
            std::find_if(subjects.begin(), subjects.end(), [&](const Subject &s) { return s.name == request.subject; });
        if (subject == subjects.end())
            return Status::failure(QStringLiteral("没有“%1”这个科目！").arg(request.subject));
        value = quoteIdentifier(subject->name);
        out->fullMarks = subject->full;
    }
    if (value.isEmpty() || !db.tableExists(QStringLiteral("Fszb")))
        return Status::failure(QStringLiteral("还没有分数，无法画箱线图！"));
    const bool bySchool = request.school.isEmpty();
    // A missing or empty school or class is no group.
    const QString sql = bySchool
                            ? QStringLiteral("SELECT 学校, %1 FROM Fszb WHERE coalesce(学校, '') <> '' "
                                             "AND %1 IS NOT NULL ORDER BY rowid")
                            : QStringLiteral("SELECT 班级, %1 FROM Fszb WHERE 学校 = ? AND coalesce(班级, '') <> '' "
                                             "AND %1 IS NOT NULL ORDER BY rowid");
    RecordSet rows;
    if (Status s = db.query(sql.arg(value), bySchool ? QVariantList() : QVariantList{request.school}, &rows); !s)
        return s;
    // The map sorts by name, so the order of first appearance is kept apart from it.
    QStringList order;
    std::map<QString, std::vector<double>> scores;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString name = rows.text(r, 0);
        auto [it, added] = scores.try_emplace(name);
        if (added)
            order << name;
        it->second.push_back(rows.value(r, 1).toDouble());
    }
    if (order.isEmpty())
        return Status::failure(bySchool ? QStringLiteral("还没有分数，无法画箱线图！")
                                        : QStringLiteral("“%1”没有分数，无法画箱线图！").arg(request.school));
    for (const QString &name : order)
        out->boxes << scoreBoxOf(name, scores[name]);
    const QString what = request.subject.isEmpty() ? QStringLiteral("总分") : request.subject;
    out->title = bySchool ? QStringLiteral("各校%1成绩箱线图").arg(what)
                          : QStringLiteral("%1各班%2成绩箱线图").arg(request.school, what);
    return Status::success();
}

} // namespace tessarin
