/*
 * Fits a linear model with one random intercept per group from accumulated sums, so no observation
 * has to be stored. RandomInterceptData gathers the sums, RandomInterceptCriterion solves for β
 * and the deviance at one trial θ, and a one-dimensional search over θ calls it repeatedly. The
 * criterion object keeps the results of its latest evaluation, so the fit evaluates once more at
 * the chosen θ before it reads them.
 */
#include "compare/RandomIntercept.h"

#include <cmath>
#include <limits>

namespace tessarin {

RandomInterceptData::RandomInterceptData(int columns, qint32 groups)
    : m_p(columns)
    , m_groups(groups)
    , m_size(size_t(groups), 0)
    , m_sumX(size_t(groups) * size_t(columns), 0)
    , m_sumY(size_t(groups), 0)
    , m_xx(size_t(columns) * size_t(columns), 0)
    , m_xy(size_t(columns), 0)
{
}

void RandomInterceptData::add(qint32 group, const double *x, double y)
{
    const size_t g = size_t(group);
    const size_t p = size_t(m_p);
    ++m_n;
    ++m_size[g];
    m_sumY[g] += y;
    m_yy += (long double)y * y;
    // Both triangles of X'X are filled. With x = (1, 3) and y = 5, m_xx gains 1, 3, 3, 9 and m_xy
    // gains 5, 15.
    for (size_t a = 0; a < p; ++a) {
        m_sumX[g * p + a] += x[a];
        m_xy[a] += (long double)x[a] * y;
        for (size_t b = 0; b < p; ++b)
            m_xx[a * p + b] += (long double)x[a] * x[b];
    }
}

// The criterion at one θ, with what the fit takes from it: the GLS estimate β
// and the weighted residual sum of squares r'H⁻¹r, where V = σ²ₑ H and, per
// group, H⁻¹ = I − θ / (1 + nθ) · J and |H| = 1 + nθ.
class RandomInterceptCriterion
{
  public:
    explicit RandomInterceptCriterion(const RandomInterceptData &data)
        : m_data(data)
    {
    }

    // Works on copies of the raw sums, so trial values of θ don't affect one another, and the cost
    // grows with the number of groups, not of observations. After a false return the members are
    // partly updated or stale and must not be read.
    bool evaluate(double theta)
    {
        const RandomInterceptData &d = m_data;
        const size_t p = size_t(d.m_p);
        std::vector<long double> a = d.m_xx;
        beta.assign(d.m_xy.begin(), d.m_xy.end());
        long double yy = d.m_yy;
        long double logDetH = 0;
        for (size_t g = 0; g < size_t(d.m_groups); ++g) {
            const qint64 n = d.m_size[g];
            if (n == 0)
                continue;
            // The group's correction factor from H⁻¹: with n = 4 and θ = 0.5 it is 0.5 / 3 = 1/6,
            // so a group whose y sum to 12 takes 144 / 6 = 24 off yy. At θ = 0 it vanishes and the
            // fit is ordinary least squares.
            const long double c = theta / (1.0L + n * (long double)theta);
            // log1p stays accurate where nθ is tiny, as at the low end of the search.
            logDetH += std::log1p((long double)n * theta);
            const long double *sx = &d.m_sumX[g * p];
            const long double sy = d.m_sumY[g];
            yy -= c * sy * sy;
            for (size_t i = 0; i < p; ++i) {
                beta[i] -= c * sx[i] * sy;
                for (size_t j = 0; j < p; ++j)
                    a[i * p + j] -= c * sx[i] * sx[j];
            }
        }
        // Cholesky of X'H⁻¹X, then β = (X'H⁻¹X)⁻¹ X'H⁻¹y in place.
        long double logDetA = 0;
        for (size_t j = 0; j < p; ++j) {
            long double diagonal = a[j * p + j];
            for (size_t k = 0; k < j; ++k)
                diagonal -= a[j * p + k] * a[j * p + k];
            // Negated so that a NaN pivot fails too, not just a zero or negative one. The factor
            // overwrites the lower triangle of `a`; the upper one is not read.
            if (!(diagonal > 0))
                return false;
            a[j * p + j] = std::sqrt(diagonal);
            logDetA += 2 * std::log(a[j * p + j]);
            for (size_t i = j + 1; i < p; ++i) {
                long double v = a[i * p + j];
                for (size_t k = 0; k < j; ++k)
                    v -= a[i * p + k] * a[j * p + k];
                a[i * p + j] = v / a[j * p + j];
            }
        }
        // The solve overwrites beta, while the residual below still needs the right-hand side
        // X'H⁻¹y.
        std::vector<long double> b = beta;
        for (size_t i = 0; i < p; ++i) {
            for (size_t k = 0; k < i; ++k)
                beta[i] -= a[i * p + k] * beta[k];
            beta[i] /= a[i * p + i];
        }
        // Back substitution with the transposed factor, hence the swapped indices a[k * p + i].
        // The condition decrements i before the body, which lets an unsigned index run down to 0.
        for (size_t i = p; i-- > 0;) {
            for (size_t k = i + 1; k < p; ++k)
                beta[i] -= a[k * p + i] * beta[k];
            beta[i] /= a[i * p + i];
        }
        residual = yy;
        for (size_t i = 0; i < p; ++i)
            residual -= b[i] * beta[i];
        // The logarithm below needs a positive residual, so data the design fits exactly are
        // refused as well.
        if (!(residual > 0))
            return false;
        deviance = double(logDetH + logDetA + (long double)(d.m_n - qint64(p)) * std::log(residual));
        return true;
    }

    // Infinity lets a θ that cannot be evaluated lose against any finite value, so the search
    // needs no separate error path.
    double at(double theta) { return evaluate(theta) ? deviance : std::numeric_limits<double>::infinity(); }

    std::vector<long double> beta;
    long double residual = 0; // r'H⁻¹r
    double deviance = 0;

  private:
    const RandomInterceptData &m_data;
};

namespace {

// θ is searched on the scale t = ln θ: first on a grid wide enough for any
// ratio of variances a score can show, then by golden sections inside the
// best grid step's neighbours. The boundary θ = 0 is compared last.
constexpr double kLowest = -20, kHighest = 14, kStep = 0.5;

double minimiseOnLogScale(RandomInterceptCriterion &criterion)
{
    const int steps = int((kHighest - kLowest) / kStep);
    int best = 0;
    double bestValue = std::numeric_limits<double>::infinity();
    for (int k = 0; k <= steps; ++k) {
        const double value = criterion.at(std::exp(kLowest + k * kStep));
        // The strict comparison keeps the smallest θ among ties; if no grid point can be
        // evaluated, best stays 0.
        if (value < bestValue) {
            bestValue = value;
            best = k;
        }
    }
    // The bracket is one step to either side, cut off at the ends of the grid: best = 0 gives −20
    // to −19.5.
    double lo = kLowest + std::max(best - 1, 0) * kStep;
    double hi = kLowest + std::min(best + 1, steps) * kStep;
    // The golden ratio satisfies ratio² = 1 − ratio, so one of the two inner points can be reused
    // and a pass costs one evaluation. A bracket of width 1 falls below 1e-10 after about 48
    // passes.
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    double x1 = hi - ratio * (hi - lo), x2 = lo + ratio * (hi - lo);
    double f1 = criterion.at(std::exp(x1)), f2 = criterion.at(std::exp(x2));
    while (hi - lo > 1e-10) {
        if (f1 <= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - ratio * (hi - lo);
            f1 = criterion.at(std::exp(x1));
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + ratio * (hi - lo);
            f2 = criterion.at(std::exp(x2));
        }
    }
    const double t = f1 <= f2 ? x1 : x2;
    const double theta = std::exp(t);
    const double value = std::min(f1, f2);
    // exp(t) never reaches 0, so the boundary has to be tried on its own, and it wins a tie. If
    // all values were infinite this also returns 0, and the caller's evaluation then fails.
    return criterion.at(0) <= value ? 0.0 : theta;
}

} // namespace

double restrictedDeviance(const RandomInterceptData &data, double theta)
{
    RandomInterceptCriterion criterion(data);
    return criterion.at(theta);
}

RandomInterceptFit fitRandomIntercept(const RandomInterceptData &data)
{
    RandomInterceptFit fit;
    const size_t p = size_t(data.columns());
    // The residual degrees of freedom, observations − p, divide the variance below and must be
    // positive.
    if (data.observations() <= qint64(p))
        return fit;
    qint32 nonEmpty = 0;
    for (const qint64 n : data.m_size)
        nonEmpty += n > 0 ? 1 : 0;
    RandomInterceptCriterion criterion(data);
    const double theta = nonEmpty < 2 ? 0.0 : minimiseOnLogScale(criterion);
    // The search ends on some other trial point, so beta and residual must be recomputed at the
    // chosen θ.
    if (!criterion.evaluate(theta))
        return fit;
    fit.fitted = true;
    fit.beta.assign(criterion.beta.begin(), criterion.beta.end());
    fit.withinVariance = double(criterion.residual / (long double)(data.observations() - qint64(p)));
    fit.betweenVariance = theta * fit.withinVariance;
    const size_t groups = size_t(data.groups());
    fit.shrinkage.assign(groups, 0);
    fit.mode.assign(groups, 0);
    fit.conditionalSd.assign(groups, 0);
    for (size_t g = 0; g < groups; ++g) {
        const qint64 n = data.m_size[g];
        if (n == 0)
            continue;
        // The group's summed residuals come from its sums alone: Σy − Σx·β.
        long double residualSum = data.m_sumY[g];
        for (size_t a = 0; a < p; ++a)
            residualSum -= data.m_sumX[g * p + a] * criterion.beta[a];
        // With n = 4 and θ = 0.5, λ = 2 / 3, so a mean residual of 6 shrinks to a mode of 4. At θ
        // = 0, λ, mode and deviation are all 0.
        const double lambda = double(n * (long double)theta / (1 + n * (long double)theta));
        fit.shrinkage[g] = lambda;
        fit.mode[g] = lambda * double(residualSum / n);
        fit.conditionalSd[g] = std::sqrt(fit.betweenVariance * (1 - lambda));
    }
    return fit;
}

} // namespace tessarin
