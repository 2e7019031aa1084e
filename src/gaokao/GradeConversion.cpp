/*
 * Ranks a subject's takers by raw score, cuts the ranking into grades at rounded cumulative
 * bounds, and then maps each grade's raw range linearly onto its 赋分 range. The second pass needs
 * the finished bands, so grading and conversion cannot be merged into one loop. Results are in the
 * order of the input.
 */
#include "gaokao/GradeConversion.h"

#include <algorithm>
#include <numeric>

namespace tessarin {

SubjectConversion convertScores(const std::vector<qint32> &raw, const QList<GradeRule> &grades)
{
    SubjectConversion out;
    const qint64 n = qint64(raw.size());
    const int k = int(grades.size());
    out.grade.assign(raw.size(), k - 1);
    out.converted.assign(raw.size(), 0);
    out.bands.assign(size_t(k), {});
    // Without takers the bands still exist, one empty band per grade.
    if (n == 0 || k == 0)
        return out;

    // N_g = n × C_g / 100 % (C_g in hundredths of a percent), halves up.
    std::vector<qint64> bound(static_cast<size_t>(k));
    qint64 cumulative = 0;
    for (int g = 0; g < k; ++g) {
        cumulative += grades[g].percentHundredths;
        // 10 takers at 15 % give (2·10·1500 + 10000) / 20000 = 2, which is 1.5 rounded up.
        bound[size_t(g)] = (2 * n * cumulative + 10000) / 20000;
    }
    bound[size_t(k - 1)] = n; // the last grade holds everyone left

    std::vector<qint64> order(raw.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qint64 a, qint64 b) { return raw[size_t(a)] > raw[size_t(b)]; });
    int g = 0;
    qint64 position = 1;
    for (qint64 i = 0; i < n; ++i) {
        const qint64 taker = order[size_t(i)];
        // The position moves only when the score changes, so ties are graded together.
        if (i > 0 && raw[size_t(taker)] != raw[size_t(order[size_t(i - 1)])])
            position = i + 1;
        // Positions never fall, so g never has to go back. It stops at the last grade at the
        // latest, whose bound is n.
        while (position > bound[size_t(g)])
            ++g;
        out.grade[size_t(taker)] = g;
        GradeBand &band = out.bands[size_t(g)];
        // Scores arrive in descending order: the first of a band is its highest, the latest its
        // lowest.
        if (band.count == 0)
            band.highest = raw[size_t(taker)];
        band.lowest = raw[size_t(taker)];
        ++band.count;
    }
    for (qint64 i = 0; i < n; ++i) {
        const GradeRule &rule = grades[out.grade[size_t(i)]];
        const GradeBand &band = out.bands[size_t(out.grade[size_t(i)])];
        const qint64 span = qint64(band.highest) - band.lowest;
        if (rule.upper == rule.lower) {
            out.converted[size_t(i)] = rule.lower;
        } else if (span == 0) {
            out.converted[size_t(i)] = rule.upper;
        } else {
            // T₁ + (T₂ − T₁)(Y − Y₁)/(Y₂ − Y₁), halves up: everything here is
            // at least 0, so the floor of (2·num + den) / (2·den) rounds.
            const qint64 num =
                qint64(rule.lower) * span + qint64(rule.upper - rule.lower) * (raw[size_t(i)] - band.lowest);
            // For 86 to 100 over raw 800 to 950, a raw 850 gives num 13600 and 27350 / 300 = 91.
            out.converted[size_t(i)] = int((2 * num + span) / (2 * span));
        }
    }
    return out;
}

} // namespace tessarin
