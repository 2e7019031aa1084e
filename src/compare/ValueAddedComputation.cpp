/*
 * Measures how far each unit's students score above or below what their earlier exam predicts.
 * Within each stratum the current standard score is regressed on the earlier one, and the
 * residuals are averaged per school, class and teacher. evaluateSample drives the work in a fixed
 * order: spreads, then standard scores and bands per member, then for each level the unit sums, a
 * random-intercept fit and the figures, and last the band transitions, which need the bands.
 * Members of a stratum that cannot be fitted keep their place in the arrays but are skipped by way
 * of stratumIndex and inModel.
 */
#include "compare/ValueAddedComputation.h"

#include "compare/RandomIntercept.h"
#include "stats/ExactDivision.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tessarin {

namespace {

// Half-width of a unit's interval in standard errors: the two-sided 95 % point of the normal
// distribution.
constexpr double kInterval = 1.96;

qint64 tenthsOf(double score)
{
    // Rounds to the nearest whole tenth, since a product just below a whole number would lose a
    // tenth in a plain cast and equal scores would no longer tie. The score must not be NaN.
    return std::llround(score * 10);
}

double hundredths(WideInt numerator, WideInt denominator)
{
    // The division is done on integers, in hundredths, and only its result becomes a double: 4500
    // over 50 gives 9000, then 90.0. The denominator must not be 0; callers test their counts
    // first.
    return double(scaledQuotient(numerator, denominator, 2)) / 100.0;
}

// One stratum's spread, from whole tenths: the sums are exact, so a deviation
// of 0 is exact and r carries no cancellation.
struct Spread
{
    qint64 n = 0;
    WideInt sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;

    // Each product is widened before it is multiplied, so it is formed in WideInt and not in 64
    // bits.
    void add(qint64 x, qint64 y)
    {
        ++n;
        sx += x;
        sy += y;
        sxx += WideInt(x) * x;
        syy += WideInt(y) * y;
        sxy += WideInt(x) * y;
    }
    // n² times the variances and the covariance.
    WideInt varX() const { return sxx * n - sx * sx; }
    WideInt varY() const { return syy * n - sy * sy; }
    WideInt cov() const { return sxy * n - sx * sy; }
    double meanX() const { return double(sx) / double(n); }
    double meanY() const { return double(sy) / double(n); }
    // The root of n² times the variance is n times the population deviation. For 800, 900 and 1000
    // tenths varX is 3 · 2450000 − 2700² = 60000, so the deviation is 244.95 / 3 = 81.65 tenths.
    double sdX() const { return std::sqrt(double(varX())) / double(n); }
    double sdY() const { return std::sqrt(double(varY())) / double(n); }
    double correlation() const
    {
        // The n² factors of covariance and variances cancel. The product of the variances is
        // formed in long double because it is far larger than either factor. Neither variance may
        // be 0; evaluateSample leaves such strata out beforehand.
        return double((long double)cov() / std::sqrt((long double)varX() * (long double)varY()));
    }
};

// Per unit of one level, the sums its figures come from.
struct UnitSums
{
    // matched counts members that are in the model, present each student of the unit with a
    // current score, so the match rate is the first over the second.
    qint64 matched = 0, present = 0;
    WideInt earlierTenths = 0, currentTenths = 0;
    double zx = 0, zy = 0, residual = 0, points = 0;
    qint64 up = 0, same = 0, down = 0;
};

QString verdictOf(qint64 n, int minimum, double lower, double upper)
{
    // The head count is tested first, so a small unit gets no judgement however clear its interval
    // is. An interval that touches or spans 0 counts as expected: −0.10 to 0.40 is not above.
    if (n < minimum)
        return insufficientVerdict();
    if (lower > 0)
        return aboveVerdict();
    if (upper < 0)
        return belowVerdict();
    return expectedVerdict();
}

// The fixed part of the model: an intercept and the slope of zx, per stratum.
void designRow(qint32 stratum, qint32 strata, double zx, std::vector<double> *row)
{
    // The assign also clears what the previous member left in the reused row. With 3 strata,
    // stratum 1 and zx 0.5 the row becomes 0, 0, 1, 0.5, 0, 0.
    row->assign(size_t(2 * strata), 0.0);
    (*row)[size_t(2 * stratum)] = 1;
    (*row)[size_t(2 * stratum + 1)] = zx;
}

// Counts band moves per unit. Without unitOf everyone falls into a single table, whose unit is −1
// for the region.
std::vector<UnitTransitions> transitionsOf(const std::vector<qint32> *unitOf, qint32 units,
                                           const ValueAddedSample &sample, const SubjectEvaluation &result)
{
    std::vector<UnitTransitions> tables(size_t(unitOf ? units : 1));
    std::vector<bool> used(tables.size(), false);
    for (size_t t = 0; t < tables.size(); ++t)
        tables[t].unit = unitOf ? qint32(t) : -1;
    for (size_t m = 0; m < sample.student.size(); ++m) {
        // Must come before the counting: a member outside the model still has band 0, which would
        // index the table at −1.
        if (!result.inModel[m])
            continue;
        const qint32 u = unitOf ? (*unitOf)[size_t(sample.student[m])] : 0;
        if (u < 0)
            continue;
        const MemberValue &v = result.members[m];
        ++tables[size_t(u)].counts[size_t(v.bandBefore - 1)][size_t(v.bandNow - 1)];
        used[size_t(u)] = true;
    }
    // Units without a counted member are dropped, so a table's place in the result is not its unit
    // number; read that from its unit field.
    std::vector<UnitTransitions> kept;
    for (size_t t = 0; t < tables.size(); ++t) {
        if (used[t])
            kept.push_back(tables[t]);
    }
    return kept;
}

} // namespace

QString unitLevelName(UnitLevel level)
{
    switch (level) {
    case UnitLevel::School:
        return QStringLiteral("学校");
    case UnitLevel::Class:
        return QStringLiteral("班级");
    case UnitLevel::Teacher:
        break;
    }
    return QStringLiteral("教师");
}

QString insufficientVerdict()
{
    return QStringLiteral("人数不足");
}
QString aboveVerdict()
{
    return QStringLiteral("显著高于预期");
}
QString belowVerdict()
{
    return QStringLiteral("显著低于预期");
}
QString expectedVerdict()
{
    return QStringLiteral("符合预期");
}

std::vector<qint8> positionBands(const std::vector<qint64> &tenths)
{
    const qint64 n = qint64(tenths.size());
    std::vector<qint64> order(tenths.size());
    std::iota(order.begin(), order.end(), 0);
    // The sort is not stable, which does no harm: equal scores get the same position and so the
    // same band.
    std::sort(order.begin(), order.end(), [&](qint64 a, qint64 b) { return tenths[size_t(a)] > tenths[size_t(b)]; });
    // The last place that belongs to each band. For n = 7 the limits are 1, 3, 4, 6 and 7; the
    // fifth is n itself, so each position finds a band.
    qint64 limits[5];
    for (int b = 1; b <= 5; ++b)
        limits[b - 1] = (2 * n * b + 5) / 10; // N·b/5 rounded half up
    std::vector<qint8> bands(tenths.size(), 0);
    qint64 position = 1;
    for (qint64 k = 0; k < n; ++k) {
        // Tied scores keep the position of the first of them. Scores 90, 80, 80, 70 stand at 1, 2,
        // 2, 4; with limits 1, 2, 2, 3, 4 they get bands 1, 2, 2, 5.
        if (k > 0 && tenths[size_t(order[size_t(k)])] != tenths[size_t(order[size_t(k - 1)])])
            position = k + 1;
        qint8 band = 5;
        for (int b = 1; b <= 5; ++b) {
            if (position <= limits[b - 1]) {
                band = qint8(b);
                break;
            }
        }
        bands[size_t(order[size_t(k)])] = band;
    }
    return bands;
}

SubjectEvaluation evaluateSample(const QString &name, const ValueAddedSample &sample, const ValueAddedLevels &levels,
                                 const std::vector<double> &currentAll, int minimum)
{
    SubjectEvaluation result;
    const size_t members = sample.student.size();
    const qint32 strataCount = sample.strataNames.isEmpty() ? 1 : qint32(sample.strataNames.size());
    auto stratumOf = [&](size_t m) { return sample.stratum.empty() ? 0 : sample.stratum[m]; };

    // The spread of each stratum; a stratum of fewer than three students or
    // without any spread in either exam cannot be fitted.
    const size_t strata = size_t(strataCount);
    std::vector<Spread> spreads(strata);
    for (size_t m = 0; m < members; ++m)
        spreads[size_t(stratumOf(m))].add(tenthsOf(sample.earlier[m]), tenthsOf(sample.current[m]));
    // Fitted strata are numbered without gaps, so the design has no empty columns: if the second
    // of three is left out, the indexes are 0, −1, 1.
    std::vector<qint32> stratumIndex(strata, -1); // in the model's design
    qint32 used = 0;
    for (qint32 k = 0; k < strataCount; ++k) {
        const Spread &s = spreads[size_t(k)];
        const QString label = strataCount == 1 ? name : QStringLiteral("%1（%2）").arg(name, sample.strataNames[k]);
        if (s.n < 3)
            result.leftOut << QStringLiteral("%1：两次考试都有成绩的学生不足 3 人").arg(label);
        else if (s.varX() == 0 || s.varY() == 0)
            result.leftOut << QStringLiteral("%1：%2考试的成绩全部相同")
                                  .arg(label, s.varX() == 0 ? QStringLiteral("上次") : QStringLiteral("本次"));
        else
            stratumIndex[size_t(k)] = used++;
    }
    if (used == 0)
        return result;
    result.evaluated = true;
    // Also true when several strata were given but one alone could be fitted.
    result.singleStratum = used == 1;

    // Standard scores, expected scores, residuals.
    std::vector<double> mx(strata), my(strata), sdx(strata), sdy(strata), r(strata);
    double squares = 0;
    for (qint32 k = 0; k < strataCount; ++k) {
        const Spread &s = spreads[size_t(k)];
        if (stratumIndex[size_t(k)] < 0)
            continue;
        mx[size_t(k)] = s.meanX();
        my[size_t(k)] = s.meanY();
        sdx[size_t(k)] = s.sdX();
        sdy[size_t(k)] = s.sdY();
        r[size_t(k)] = s.correlation();
        result.size += s.n;
        // Σe² = N (1 − r²) for standard scores with population deviations.
        squares += double(s.n) * (1 - r[size_t(k)] * r[size_t(k)]);
        if (result.singleStratum)
            result.correlation = r[size_t(k)];
    }
    // Each stratum costs two degrees of freedom, its intercept and slope. With at least three
    // members in each the divisor stays positive. For one stratum of 100 with r = 0.8 this is √(36
    // / 98) ≈ 0.61.
    result.residualSd = std::sqrt(squares / double(result.size - 2 * used));
    result.members.resize(members);
    result.inModel.assign(members, false);
    std::vector<std::vector<qint64>> earlierTenths(strata), currentTenths(strata);
    std::vector<std::vector<size_t>> ofStratum(strata);
    for (size_t m = 0; m < members; ++m) {
        const qint32 k = stratumOf(m);
        if (stratumIndex[size_t(k)] < 0)
            continue;
        result.inModel[m] = true;
        MemberValue &v = result.members[m];
        const qint64 x = tenthsOf(sample.earlier[m]), y = tenthsOf(sample.current[m]);
        // Score, mean and deviation are all in tenths, so the unit cancels.
        v.zx = (double(x) - mx[size_t(k)]) / sdx[size_t(k)];
        v.zy = (double(y) - my[size_t(k)]) / sdy[size_t(k)];
        // Between standard scores the regression line passes through 0 with slope r: for r = 0.8
        // and zx = 1.5 the expected score is 1.2, and a zy of 1.0 leaves a residual of −0.2.
        v.expected = r[size_t(k)] * v.zx;
        v.residual = v.zy - v.expected;
        earlierTenths[size_t(k)].push_back(x);
        currentTenths[size_t(k)].push_back(y);
        // Remembers which member each pushed score belongs to, so that the bands, which come back
        // in the same order, can be written to him.
        ofStratum[size_t(k)].push_back(m);
    }
    // Bands by position within each stratum.
    for (qint32 k = 0; k < strataCount; ++k) {
        const std::vector<qint8> before = positionBands(earlierTenths[size_t(k)]);
        const std::vector<qint8> now = positionBands(currentTenths[size_t(k)]);
        for (size_t i = 0; i < ofStratum[size_t(k)].size(); ++i) {
            result.members[ofStratum[size_t(k)][i]].bandBefore = before[i];
            result.members[ofStratum[size_t(k)][i]].bandNow = now[i];
        }
    }

    // Each level: the unit sums, the model, the figures.
    std::vector<double> row;
    for (int level = 0; level < kUnitLevels; ++level) {
        // The array is read by the numeric value of UnitLevel, so the caller must fill it in that
        // order and leave no pointer null.
        const UnitAssignment &assignment = *levels.units[size_t(level)];
        const qint32 unitCount = qint32(assignment.units.size());
        std::vector<UnitSums> sums(static_cast<size_t>(unitCount));
        for (size_t i = 0; i < currentAll.size(); ++i) {
            const qint32 u = assignment.unitOf[i];
            // Counts over the whole current exam, matched or not; unitOf therefore needs an entry
            // for each element of currentAll.
            if (u >= 0 && !std::isnan(currentAll[i]))
                ++sums[size_t(u)].present;
        }
        LevelModel &model = result.levels[size_t(level)];
        model.level = UnitLevel(level);
        model.singleStratum = result.singleStratum;
        RandomInterceptData data(2 * used, unitCount);
        for (size_t m = 0; m < members; ++m) {
            const qint32 u = assignment.unitOf[size_t(sample.student[m])];
            if (u < 0 || !result.inModel[m])
                continue;
            const MemberValue &v = result.members[m];
            const qint32 k = stratumOf(m);
            UnitSums &s = sums[size_t(u)];
            ++s.matched;
            s.earlierTenths += tenthsOf(sample.earlier[m]);
            s.currentTenths += tenthsOf(sample.current[m]);
            s.zx += v.zx;
            s.zy += v.zy;
            s.residual += v.residual;
            // Turns the residual back into marks with his own stratum's deviation: 0.5 at a
            // deviation of 120 tenths is 6 marks.
            s.points += v.residual * sdy[size_t(k)] / 10; // the deviation is in tenths
            // Band 1 is the best, so a smaller number now means the student moved up.
            if (v.bandNow < v.bandBefore)
                ++s.up;
            else if (v.bandNow == v.bandBefore)
                ++s.same;
            else
                ++s.down;
            designRow(stratumIndex[size_t(k)], used, v.zx, &row);
            data.add(u, row.data(), v.zy);
            ++model.matched;
        }
        const RandomInterceptFit fit = fitRandomIntercept(data);
        model.fitted = fit.fitted;
        if (fit.fitted) {
            model.between = fit.betweenVariance;
            model.within = fit.withinVariance;
            if (result.singleStratum) {
                // The order of beta follows designRow: intercept first, then slope.
                model.intercept = fit.beta[0];
                model.slope = fit.beta[1];
            }
        }
        for (qint32 u = 0; u < unitCount; ++u) {
            const UnitSums &s = sums[size_t(u)];
            if (s.matched == 0 && s.present == 0)
                continue;
            UnitValue v;
            v.unit = u;
            v.matched = s.matched;
            v.present = s.present;
            if (s.matched > 0)
                ++model.units;
            if (s.present > 0)
                v.matchRate = hundredths(WideInt(s.matched) * 100, s.present);
            // Students are present but none is matched: the unit is still listed, and leaving here
            // avoids dividing by 0 below.
            if (s.matched == 0) {
                v.verdict = insufficientVerdict();
                model.values.push_back(v);
                continue;
            }
            const double n = double(s.matched);
            // Both sides are scaled to turn tenths into marks: 1701 tenths over 2 students is
            // 17010 / 200 = 85.05.
            v.earlierMean = hundredths(s.earlierTenths * 10, WideInt(s.matched) * 100);
            v.currentMean = hundredths(s.currentTenths * 10, WideInt(s.matched) * 100);
            v.earlierZ = s.zx / n;
            v.currentZ = s.zy / n;
            v.added = s.residual / n;
            v.addedPoints = s.points / n;
            // Uses the residual deviation pooled over the fitted strata, not the unit's own. At
            // 0.6 and 36 students the error is 0.1, so an added value of 0.25 has a lower end of
            // 0.054 and is judged above.
            v.standardError = result.residualSd / std::sqrt(n);
            v.lower = v.added - kInterval * v.standardError;
            v.upper = v.added + kInterval * v.standardError;
            v.verdict = verdictOf(s.matched, minimum, v.lower, v.upper);
            v.up = s.up;
            v.same = s.same;
            v.down = s.down;
            if (fit.fitted) {
                v.modelled = true;
                v.shrunk = fit.mode[size_t(u)];
                v.shrinkage = fit.shrinkage[size_t(u)];
                v.conditionalSd = fit.conditionalSd[size_t(u)];
            }
            model.values.push_back(v);
        }
    }

    result.region = transitionsOf(nullptr, 1, sample, result);
    const UnitAssignment &schools = *levels.units[size_t(UnitLevel::School)];
    const UnitAssignment &classes = *levels.units[size_t(UnitLevel::Class)];
    result.schools = transitionsOf(&schools.unitOf, qint32(schools.units.size()), sample, result);
    result.classes = transitionsOf(&classes.unitOf, qint32(classes.units.size()), sample, result);
    return result;
}

} // namespace tessarin
