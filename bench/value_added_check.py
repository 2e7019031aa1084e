#!/usr/bin/python3
"""The value-added tables computed again from their definitions with pandas
and statsmodels, and compared with what Tessarin wrote.

    bench_value_added prepare DIR --students 3000
    bench_value_added run DIR --rounds 1 --csv OUT
    python3 bench/value_added_check.py OUT [MINIMUM]

OUT holds now.csv and before.csv (both exams' students with their scores),
classes.csv (Bjxxb) and Zzpjb/Zzmxb/Zzxsb/Zzzyb.csv. Students are matched by
考号 (the 姓名 must agree, a 考号 twice in either exam matches nobody). The
random-intercept model is fitted by statsmodels' MixedLM with reml=True.
Every text and count must agree exactly; every rounded value within one unit
of its last decimal, which only a half lying within the two programs'
floating-point difference can give (they are counted); the fitted variances
within a relative 1e-4 where they are at least 0.01 (stored to six decimals).
"""
import sys
import warnings
from decimal import ROUND_HALF_UP, Decimal

import numpy as np
import pandas as pd
import statsmodels.formula.api as smf

warnings.filterwarnings("ignore")
LEVELS = ["学校", "班级", "教师"]


def rnd(x, scale):
    """Half away from zero on the value's shortest decimal text."""
    if x is None or (isinstance(x, float) and not np.isfinite(x)):
        return None
    q = Decimal(1).scaleb(-scale)
    return float(Decimal(repr(float(x))).quantize(q, rounding=ROUND_HALF_UP))


def bands(scores):
    s = np.asarray(scores)
    n = len(s)
    order = np.sort(s)[::-1]
    # position: 1 + the number of higher scores
    higher = n - np.searchsorted(order[::-1], s, side="right")
    p = higher + 1
    limits = [(2 * n * b + 5) // 10 for b in range(1, 6)]
    out = np.full(n, 5)
    for b in range(5, 0, -1):
        out[p <= limits[b - 1]] = b
    return out


def first_records(classes):
    c = classes.copy()
    c = c[(c["学校"].fillna("") != "") & (c["班级"].fillna("") != "")]
    return c.drop_duplicates(["学校", "班级"])


def unit_lists(now, classes, teacher_column):
    """Per level: the units in their order and each current student's unit key (None: none)."""
    schools = [s for s in dict.fromkeys(classes["学校"].dropna()) if s]
    for s in now["学校"].fillna(""):
        if s and s not in schools:
            schools.append(s)
    cls = [(a, b) for a, b in dict.fromkeys(zip(classes["学校"], classes["班级"])) if isinstance(a, str) and isinstance(b, str)]
    for a, b in zip(now["学校"].fillna(""), now["班级"].fillna("")):
        if a and b and (a, b) not in cls:
            cls.append((a, b))
    first = first_records(classes)
    teacher_of = {}
    teachers = []
    for a, b, t in zip(first["学校"], first["班级"], first[teacher_column]):
        if isinstance(t, str) and t:
            teacher_of[(a, b)] = (a, t)
            if (a, t) not in teachers:
                teachers.append((a, t))
    keys = {
        "学校": [s if isinstance(s, str) and s else None for s in now["学校"]],
        "班级": [(a, b) if isinstance(a, str) and a and isinstance(b, str) and b else None
                for a, b in zip(now["学校"], now["班级"])],
        "教师": [teacher_of.get((a, b)) for a, b in zip(now["学校"], now["班级"])],
    }
    return {"学校": schools, "班级": cls, "教师": teachers}, keys


def match(now, before):
    def unique(df):
        counts = df["考号"].value_counts()
        return df[df["考号"].map(counts) == 1]
    a = unique(now.dropna(subset=["考号"]))
    b = unique(before.dropna(subset=["考号"]))
    pairs = a.reset_index().merge(b.reset_index(), on="考号", suffixes=("", "_b"))
    pairs = pairs[(pairs["姓名"] == pairs["姓名_b"]) & pairs["姓名"].notna()]
    return dict(zip(pairs["index"], pairs["index_b"]))


def evaluate(subject, now, before, matched, classes, minimum):
    teacher_column = "班主任" if subject == "总分" else subject + "教师"
    units, keys = unit_lists(now, classes, teacher_column)
    rows = sorted(matched)
    x = np.array([before.at[matched[i], subject] for i in rows], dtype=float)
    y = np.array([now.at[i, subject] for i in rows], dtype=float)
    ok = ~np.isnan(x) & ~np.isnan(y)
    rows = [r for r, k in zip(rows, ok) if k]
    x, y = x[ok], y[ok]
    n = len(rows)
    if n < 3 or x.std() == 0 or y.std() == 0:
        return None
    zx = (x - x.mean()) / x.std()
    zy = (y - y.mean()) / y.std()
    r = np.corrcoef(x, y)[0, 1]
    e = zy - r * zx
    s = np.sqrt((e ** 2).sum() / (n - 2))
    bx, by = bands(x), bands(y)
    students = pd.DataFrame({"row": rows, "x": x, "y": y, "zx": zx, "zy": zy, "e": e, "bx": bx, "by": by})
    present = now[subject].notna()
    unit_rows, model_rows, trans = [], [], []
    for level in LEVELS:
        key = [keys[level][i] for i in rows]
        students["u"] = key
        sub = students[students["u"].notna()].copy()
        fit = None
        if len(sub) > 3 and sub["u"].nunique() >= 2:
            sub["g"] = sub["u"].astype(str)
            fit = smf.mixedlm("zy ~ zx", sub, groups=sub["g"]).fit(reml=True, method=["bfgs"], gtol=1e-10)
            b0, b1 = fit.fe_params["Intercept"], fit.fe_params["zx"]
            su, se = float(fit.cov_re.iloc[0, 0]), float(fit.scale)
        elif len(sub) > 2:
            # One unit: no variance between units; σ²ₑ is the least-squares residual variance.
            X = np.column_stack([np.ones(len(sub)), sub["zx"]])
            beta, res, *_ = np.linalg.lstsq(X, sub["zy"], rcond=None)
            b0, b1 = beta
            su, se = 0.0, float(((sub["zy"] - X @ beta) ** 2).sum() / (len(sub) - 2))
        model_rows.append([subject, level, len(sub), sub["u"].nunique(), rnd(r, 3), rnd(s, 3), rnd(b0, 3), rnd(b1, 3),
                           rnd(su, 6), rnd(se, 6), su, se])
        now_keys = keys[level]
        for u in units[level]:
            members = sub[sub["u"] == u] if len(sub) else sub
            m = len(members)
            p = int(sum(1 for i, k in enumerate(now_keys) if k == u and present[i]))
            if m == 0 and p == 0:
                continue
            school = u if level == "学校" else u[0]
            row = [subject, level, school, u[1] if level == "班级" else None, u[1] if level == "教师" else None, m, p,
                   rnd(100 * m / p, 2) if p else None]
            if m == 0:
                row += [None] * 9 + ["人数不足"] + [None] * 3 + [0, 0, 0]
            else:
                add = members["e"].mean()
                sem = s / np.sqrt(m)
                lo, hi = add - 1.96 * sem, add + 1.96 * sem
                verdict = "人数不足" if m < minimum else "显著高于预期" if lo > 0 else "显著低于预期" if hi < 0 else "符合预期"
                lam = su / (su + se / m) if su > 0 else 0.0
                shrunk = lam * (members["zy"] - b0 - b1 * members["zx"]).mean()
                row += [rnd(members["x"].mean(), 2), rnd(members["y"].mean(), 2), rnd(members["zx"].mean(), 3),
                        rnd(members["zy"].mean(), 3), rnd(add, 3), rnd(add * y.std(), 2), rnd(sem, 3), rnd(lo, 3),
                        rnd(hi, 3), verdict, rnd(shrunk, 3), rnd(lam, 3), rnd(np.sqrt(su * (1 - lam)), 3),
                        int((members["by"] < members["bx"]).sum()), int((members["by"] == members["bx"]).sum()),
                        int((members["by"] > members["bx"]).sum())]
            unit_rows.append(row)
    for level in ["全片", "学校", "班级"]:
        if level == "全片":
            groups = [(None, students)]
        else:
            key = [keys[level][i] for i in rows]
            groups = [(u, students[[k == u for k in key]]) for u in units[level]]
        for u, members in groups:
            if len(members) == 0:
                continue
            school = None if u is None else (u if level == "学校" else u[0])
            cls = u[1] if level == "班级" else None
            for a in range(1, 6):
                for b in range(1, 6):
                    trans.append([subject, level, school, cls, a, b, int(((members["bx"] == a) & (members["by"] == b)).sum())])
    names = now.loc[rows]
    student_rows = [[subject, k, nm, sc, c, xv, yv, rnd(a, 3), rnd(b, 3), rnd(r * a, 3), rnd(ev, 3), int(p), int(q)]
                    for k, nm, sc, c, xv, yv, a, b, ev, p, q in zip(names["考号"], names["姓名"], names["学校"], names["班级"],
                                                                   x, y, zx, zy, e, bx, by)]
    return unit_rows, model_rows, student_rows, trans


def number(v):
    try:
        return float(v)
    except (TypeError, ValueError):
        return None


def same(a, b, scale_units):
    """0: equal; 1: one unit of the last decimal apart; 2: different."""
    missing_a = a is None or (isinstance(a, float) and np.isnan(a))
    missing_b = b is None or (isinstance(b, float) and np.isnan(b))
    if missing_a or missing_b:
        return 0 if missing_a and missing_b else 2
    if isinstance(a, str):
        return 0 if a == str(b) else 2
    d = number(b)
    if d is None:
        return 2
    d = abs(float(a) - d)
    if d < 1e-9:
        return 0
    return 1 if d <= scale_units + 1e-9 else 2


def compare(name, expected, actual, scales):
    off_by_one = wrong = 0
    if len(expected) != len(actual):
        print(f"{name}: {len(actual)} rows, expected {len(expected)}")
        return False
    for r, (e, a) in enumerate(zip(expected, actual)):
        for c, (ev, av) in enumerate(zip(e, a)):
            verdict = same(ev, av, scales[c])
            if verdict == 1:
                off_by_one += 1
            elif verdict == 2:
                wrong += 1
                if wrong <= 5:
                    print(f"{name} row {r + 1} column {c + 1}: expected {ev!r}, found {av!r}")
    print(f"{name}: {len(actual)} rows, {wrong} values differ, {off_by_one} by one unit of the last decimal")
    return wrong == 0


def read(path):
    df = pd.read_csv(path, dtype=str, keep_default_na=False)
    return [[None if v == "" else v for v in row] for row in df.itertuples(index=False)]


def main():
    out = sys.argv[1]
    minimum = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    now = pd.read_csv(f"{out}/now.csv", dtype={"考号": str})
    before = pd.read_csv(f"{out}/before.csv", dtype={"考号": str})
    classes = pd.read_csv(f"{out}/classes.csv", dtype=str)
    matched = match(now, before)
    subjects = [c for c in now.columns[5:] if c in before.columns] + ["总分"]
    units, models, students, trans = [], [], [], []
    fitted = []
    for subject in subjects:
        result = evaluate(subject, now, before, matched, classes, minimum)
        if result is None:
            continue
        units += result[0]
        models += [m[:10] for m in result[1]]
        fitted += result[1]
        students += result[2]
        trans += result[3]
    ok = compare("Zzpjb", units, read(f"{out}/Zzpjb.csv"),
                 [0] * 8 + [0.01, 0.01, 0.001, 0.001, 0.001, 0.01, 0.001, 0.001, 0.001, 0, 0.001, 0.001, 0.001, 0, 0, 0])
    ok &= compare("Zzmxb", models, read(f"{out}/Zzmxb.csv"), [0] * 4 + [0.001] * 4 + [1.0] * 2)  # variances: relative, below
    ok &= compare("Zzxsb", students, read(f"{out}/Zzxsb.csv"), [0] * 7 + [0.001] * 4 + [0, 0])
    ok &= compare("Zzzyb", trans, read(f"{out}/Zzzyb.csv"), [0] * 7)
    # The fitted variances against the stored ones, relative, where four decimals carry four digits.
    stored = read(f"{out}/Zzmxb.csv")
    worst = 0.0
    for f, s in zip(fitted, stored):
        for ref, got in ((f[10], s[8]), (f[11], s[9])):
            if got is not None and ref >= 0.01:
                worst = max(worst, abs(float(got) - ref) / ref)
    print(f"REML variances of at least 0.01: largest relative difference {worst:.2e} (stored to six decimals)")
    ok &= worst <= 1e-4
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
