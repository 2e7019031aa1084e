#pragma once

#include <QtGlobal>

#include <vector>

namespace tessarin {

struct RandomInterceptFit;

// The random-intercept model y = Xβ + u_group + ε with u ~ N(0, σ²ᵤ) and
// ε ~ N(0, σ²ₑ), over groups of any sizes. Only the sums it needs are kept:
// per group its size and the sums of its design rows and of y; overall X'X,
// X'y and y'y. They are kept in long double, which keeps the cancellation in
// X'V⁻¹X of raw scores of some thousands harmless.
class RandomInterceptData
{
  public:
    // `columns`: the design's width p (an intercept column is the caller's).
    RandomInterceptData(int columns, qint32 groups);

    // One observation of `group` (0 … groups − 1) with design row `x`
    // (`columns` values) and response `y`.
    void add(qint32 group, const double *x, double y);

    int columns() const { return m_p; }
    qint32 groups() const { return m_groups; }
    qint64 observations() const { return m_n; }

  private:
    friend class RandomInterceptCriterion;
    friend RandomInterceptFit fitRandomIntercept(const RandomInterceptData &data);
    int m_p;
    qint32 m_groups;
    qint64 m_n = 0;
    std::vector<qint64> m_size;          // per group
    std::vector<long double> m_sumX;     // per group, p values
    std::vector<long double> m_sumY;     // per group
    std::vector<long double> m_xx, m_xy; // p × p, p
    long double m_yy = 0;
};

// The restricted-maximum-likelihood fit. σ²ₑ and β are profiled out, so the
// criterion is a function of θ = σ²ᵤ / σ²ₑ alone, maximised over θ ≥ 0.
struct RandomInterceptFit
{
    bool fitted = false; // false: fewer observations than p + 1, or X'X singular
    std::vector<double> beta;
    double betweenVariance = 0; // σ²ᵤ, 0 at the boundary
    double withinVariance = 0;  // σ²ₑ
    // Per group (empty groups give 0 everywhere): λ = σ²ᵤ / (σ²ᵤ + σ²ₑ / n),
    // the conditional mode λ × mean(y − Xβ) and the conditional deviation
    // √(σ²ᵤ (1 − λ)).
    std::vector<double> shrinkage, mode, conditionalSd;
};

// With fewer than two non-empty groups σ²ᵤ cannot be told from the intercept
// and is taken as 0.
RandomInterceptFit fitRandomIntercept(const RandomInterceptData &data);

// −2 × the restricted log-likelihood up to a constant, at θ; for tests that
// check the optimum. Infinite where the design is singular.
double restrictedDeviance(const RandomInterceptData &data, double theta);

} // namespace tessarin
