#include "gaokao/GradeConversion.h"

#include <algorithm>
#include <functional>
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
    if (n == 0 || k == 0)
        return out;

    // N_g = n × C_g / 100 % (C_g in hundredths of a percent), halves up.
    std::vector<qint64> bound(static_cast<size_t>(k));
    qint64 cumulative = 0;
    for (int g = 0; g < k; ++g) {
        cumulative += grades[g].percentHundredths;
        bound[size_t(g)] = (2 * n * cumulative + 10000) / 20000;
    }
    bound[size_t(k - 1)] = n; // the last grade holds everyone left

    // A taker's place is 1 + the number of takers above him, shared on equal
    // scores, so each distinct score takes one grade: the scores are counted
    // (tenths span a small range) and walked from the top.
    const auto [lowestRaw, highestRaw] = std::minmax_element(raw.begin(), raw.end());
    const qint64 low = *lowestRaw, span = qint64(*highestRaw) - low + 1;
    std::vector<qint32> scores;      // the distinct scores, highest first
    std::vector<qint64> takersAbove; // per distinct score: how many score higher
    std::vector<int> gradeOfScore;   // per distinct score
    if (span <= 4 * n + 4096) {
        std::vector<qint64> count(static_cast<size_t>(span), 0);
        for (const qint32 r : raw)
            ++count[size_t(r - low)];
        qint64 above = 0;
        for (qint64 v = span - 1; v >= 0; --v) {
            if (count[size_t(v)] == 0)
                continue;
            scores.push_back(qint32(low + v));
            takersAbove.push_back(above);
            above += count[size_t(v)];
        }
    } else {
        std::vector<qint32> sorted = raw;
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
        for (qint64 i = 0; i < n; ++i) {
            if (i == 0 || sorted[size_t(i)] != sorted[size_t(i - 1)]) {
                scores.push_back(sorted[size_t(i)]);
                takersAbove.push_back(i);
            }
        }
    }
    int g = 0;
    for (size_t d = 0; d < scores.size(); ++d) {
        while (takersAbove[d] + 1 > bound[size_t(g)])
            ++g;
        gradeOfScore.push_back(g);
    }
    // The grade of a raw score: its place among the distinct ones.
    const auto gradeOf = [&](qint32 r) {
        const auto at = std::lower_bound(scores.begin(), scores.end(), r, std::greater<>());
        return gradeOfScore[size_t(at - scores.begin())];
    };
    std::vector<int> gradeAt;
    if (span <= 4 * n + 4096) {
        gradeAt.assign(size_t(span), 0);
        for (size_t d = 0; d < scores.size(); ++d)
            gradeAt[size_t(scores[d] - low)] = gradeOfScore[d];
    }
    for (qint64 i = 0; i < n; ++i) {
        const qint32 r = raw[size_t(i)];
        const int grade = gradeAt.empty() ? gradeOf(r) : gradeAt[size_t(r - low)];
        out.grade[size_t(i)] = grade;
        GradeBand &band = out.bands[size_t(grade)];
        if (band.count == 0 || r > band.highest)
            band.highest = r;
        if (band.count == 0 || r < band.lowest)
            band.lowest = r;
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
            out.converted[size_t(i)] = int((2 * num + span) / (2 * span));
        }
    }
    return out;
}

} // namespace tessarin
