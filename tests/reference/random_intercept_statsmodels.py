#!/usr/bin/python3
"""Reference figures for the random-intercept REML fit, from statsmodels'
MixedLM (reml=True), for the recorded values of core_value_added_test.

The data are made by the same 64-bit linear congruential generator as the
test (tests/core/value_added_test.cpp, `UnbalancedGroups`): seven groups of
3, 8, 1, 12, 5, 20 and 2 observations, y = 0.5 + 0.8 x + u + e.

    python3 tests/reference/random_intercept_statsmodels.py

Needs numpy, pandas and statsmodels (Debian: python3-statsmodels); the test
suite itself does not.
"""
import numpy as np
import pandas as pd
import statsmodels.formula.api as smf

MASK = (1 << 64) - 1


class Lcg:
    def __init__(self, seed):
        self.state = seed

    def uniform(self):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) & MASK
        return (self.state >> 11) * 2.0**-53


def unbalanced_groups():
    sizes = [3, 8, 1, 12, 5, 20, 2]
    effects = [0.9, -0.4, 0.3, 0.0, -1.1, 0.5, 0.2]
    rng = Lcg(20261215)
    rows = []
    for g, (n, u) in enumerate(zip(sizes, effects)):
        for _ in range(n):
            x = 4 * rng.uniform() - 2
            e = rng.uniform() + rng.uniform() + rng.uniform() - 1.5
            rows.append((g, x, 0.5 + 0.8 * x + u + e))
    return pd.DataFrame(rows, columns=["g", "x", "y"])


def dyestuff():
    yields = [[1545, 1440, 1440, 1520, 1580], [1540, 1555, 1490, 1560, 1495],
              [1595, 1550, 1605, 1510, 1560], [1445, 1440, 1595, 1465, 1545],
              [1595, 1630, 1515, 1635, 1625], [1520, 1455, 1450, 1480, 1445]]
    return pd.DataFrame([(g, float(y)) for g, batch in enumerate(yields) for y in batch], columns=["g", "y"])


def report(name, data, formula):
    fit = smf.mixedlm(formula, data, groups=data["g"]).fit(reml=True, method=["bfgs"], gtol=1e-10)
    print(name)
    print("  fixed", " ".join(f"{v:.10g}" for v in fit.fe_params))
    print("  between %.10g within %.10g" % (float(fit.cov_re.iloc[0, 0]), fit.scale))
    modes = [float(fit.random_effects[g].iloc[0]) for g in sorted(fit.random_effects)]
    print("  modes", " ".join(f"{v:.10g}" for v in modes))


if __name__ == "__main__":
    report("dyestuff", dyestuff(), "y ~ 1")
    report("unbalanced", unbalanced_groups(), "y ~ x")
