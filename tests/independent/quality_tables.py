#!/usr/bin/env python3
"""Recomputes the quality tables of 新高考 demo regions (3+1+2, 3+3) with pandas
and exact fractions, and compares them with the tables the program made:
Pzlfxb, Xzlfxb, Bzlfxb, Sxtjb, Ljsb and Bzfb.

The rules are written down here afresh: a 首选/再选/选考 subject counts only the
students who chose it; the total is the 新高考 总分 (taken from Xkcjb, which
gaokao_tables.py checks on its own); lines, 临界生 and the 标准分 of the total
go within the 类别; the weakest subject of a 临界生 is the lowest standard
score among the subjects he takes, a 再选 subject's by its 赋分 among its
takers.

    quality_tables.py TESSARIN_CLI
"""
import itertools
import tempfile
from decimal import ROUND_HALF_UP, Decimal, getcontext
from fractions import Fraction
from math import floor

# The reading of the stored tables and their comparison cell by cell are the
# 新高考 check's own (this folder).
from gaokao_tables import cli, compare, short_name, table, tenths

getcontext().prec = 60


def half_up(fraction, places=2):
    """Rounded half away from zero."""
    sign = -1 if fraction < 0 else 1
    scaled = abs(fraction) * 10**places
    return sign * Decimal(floor(scaled + Fraction(1, 2))) / Decimal(10**places)


class Spread:
    """Mean and population deviation of values in tenths, exactly."""

    def __init__(self, values):
        self.values = values
        self.n = len(values)
        self.sum = sum(values)
        self.root = (Decimal(self.n * sum(v * v for v in values) - self.sum**2)).sqrt() if values else Decimal(0)

    def z(self, value):
        if value is None or self.n == 0 or self.root == 0:
            return None
        return Decimal(self.n * value - self.sum) / self.root

    def deviation(self):
        return (self.root / self.n / 10).quantize(Decimal("0.01"), rounding=ROUND_HALF_UP)


def unit_values(values, full, low_percent, group_percent):
    """实考人数 is told apart; from 平均分 on, a unit's present values (tenths)."""
    n = len(values)
    if n == 0:
        return None
    v = sorted(values)
    s = sum(v)
    median = Fraction(v[n // 2]) if n % 2 else Fraction(v[n // 2 - 1] + v[n // 2], 2)
    low = sum(1 for x in v if 100 * x < full * low_percent * 10)
    k = max(1, (n * group_percent + 50) // 100)
    return {
        "n": n, "sum": s,
        "标准差": Spread(v).deviation(),
        "最高分": Decimal(v[-1]) / 10, "最低分": Decimal(v[0]) / 10,
        "中位数": half_up(median / 10),
        "低分人数": low, "低分率": half_up(Fraction(100 * low, n)),
        "难度": half_up(Fraction(s, 10 * n * full)) if full else None,
        "区分度": half_up(Fraction(sum(v[-k:]) - sum(v[:k]), 10 * k * full)) if full else None,
    }


def expected_tables(folder):
    kmszb = table(folder, "Kmszb")
    subjects = kmszb["科目名称"].tolist()
    full = dict(zip(subjects, kmszb["科目满分"].astype(int)))
    passing = dict(zip(subjects, kmszb["及格分数"].map(tenths)))
    excellent = dict(zip(subjects, kmszb["优秀分数"].map(tenths)))
    kinds = dict(zip(*table(folder, "Xkszb")[["科目名称", "科目类别"]].T.values))
    kind = [kinds.get(s, "必考") for s in subjects]
    params = dict(zip(*table(folder, "Zlcsb")[["参数", "值"]].T.values))
    low_percent, group_percent, margin = (int(params[k]) for k in ("低分比例", "区分比例", "临界分差"))
    top_grade = max(int(x) for x in table(folder, "Ffszb")["赋分上限"])
    fszb = table(folder, "Fszb")
    xkb = table(folder, "Xkb")
    xkcjb = table(folder, "Xkcjb").set_index("考号")
    bjxxb = table(folder, "Bjxxb")
    lines = table(folder, "Lbfsxb")

    # 3+1+2: a 首选 subject and two 再选 ones; 3+3: three 选考 subjects, one 类别.
    firsts = [j for j, k in enumerate(kind) if k == "首选"]
    converted = [j for j, k in enumerate(kind) if k in ("再选", "选考")]
    per_student = 2 if firsts else 3
    categories = [subjects[j] + "类" for j in firsts] or ["综合"]
    valid = {}
    for f in firsts or [None]:
        for picked in itertools.combinations(converted, per_student):
            chosen = tuple(sorted(((f,) if f is not None else ()) + picked))
            category = subjects[f] + "类" if f is not None else "综合"
            valid[(category, "".join(short_name(subjects[j]) for j in chosen))] = chosen
    choice = {}
    for _, r in xkb.iterrows():
        choice.setdefault(r["考号"], (r["类别"], r["组合"]))

    rows = len(fszb)
    score = [[tenths(v) for v in fszb[s]] for s in subjects]
    # Each score row: the student of the 新高考 tables it is (the first row of
    # a 考号 listed in Xkcjb), his chosen subjects, 类别, 总分, 赋分, 片名次.
    student = [None] * rows
    seen = set()
    for i, number in enumerate(fszb["考号"]):
        if number in xkcjb.index and number not in seen:
            seen.add(number)
            x = xkcjb.loc[number]
            student[i] = {"chosen": valid[choice[number]], "类别": x["类别"], "总分": tenths(x["总分"]),
                          "片名次": x["片名次"], "fu": {j: tenths(x[subjects[j] + "赋分"]) for j in converted}}

    def takes(j, i):
        return kind[j] == "必考" or (student[i] is not None and j in student[i]["chosen"])

    # Per column: who counts, the values, the values of its standard scores.
    columns = []
    for j, name in enumerate(subjects):
        counted = [takes(j, i) for i in range(rows)]
        values = [score[j][i] if counted[i] else None for i in range(rows)]
        standard = [student[i]["fu"][j] * 1 if counted[i] and student[i]["fu"][j] is not None else None
                    for i in range(rows)] if j in converted else values
        columns.append((name, full[name], counted, values, standard))
    total_full = sum(full[s] for j, s in enumerate(subjects) if kind[j] == "必考") + max(
        [full[subjects[j]] for j in firsts] or [0]) + per_student * top_grade
    totals = [s["总分"] if s else None for s in student]
    columns.append(("总分", total_full, [s is not None for s in student], totals, totals))

    def all_reach(i, threshold):
        return all(score[j][i] is not None and score[j][i] >= threshold[s]
                   for j, s in enumerate(subjects) if takes(j, i))

    school = fszb["学校"].tolist()
    cls = fszb["班级"].tolist()
    schools = sorted({s for s in school if s})
    classes = sorted({(s, c) for s, c in zip(school, cls) if s and c})
    first_record = {}
    for _, r in bjxxb.iterrows():
        first_record.setdefault((r["学校"], r["班级"]), r)

    def members(unit):
        if unit == "全片":
            return range(rows)
        if isinstance(unit, str):
            return [i for i in range(rows) if school[i] == unit]
        return [i for i in range(rows) if (school[i], cls[i]) == unit]

    member_rows = {u: members(u) for u in ["全片"] + schools + classes}
    out = {"Pzlfxb": [], "Xzlfxb": [], "Bzlfxb": []}
    for name, column_full, counted, values, _ in columns:
        stats = {}
        for u, m in member_rows.items():
            present = [values[i] for i in m if counted[i] and values[i] is not None]
            counted_rows = sum(1 for i in m if counted[i])
            st = unit_values(present, column_full, low_percent, group_percent)
            rates = [None, None]
            if name == "总分" and present:
                with_total = [i for i in m if counted[i] and values[i] is not None]
                rates = [half_up(Fraction(100 * sum(1 for i in with_total if all_reach(i, t)), len(with_total)))
                         for t in (passing, excellent)]
            stats[u] = (counted_rows, st, rates)
        region = stats["全片"][1]

        def row(u, compared):
            counted_rows, st, rates = stats[u]
            n = st["n"] if st else 0
            cells = [n, counted_rows - n, half_up(Fraction(st["sum"], 10 * n)) if st else None]
            if compared:
                if st and region:
                    diff = Fraction(st["sum"], 10 * n) - Fraction(region["sum"], 10 * region["n"])
                    cells += [half_up(diff), half_up(diff * 100 / Fraction(region["sum"], 10 * region["n"]))
                              if region["sum"] else None]
                else:
                    cells += [None, None]
            if not st:
                return cells + [None] * 4 + [0] + [None] * 5
            return cells + [st[k] for k in ("标准差", "最高分", "最低分", "中位数", "低分人数", "低分率", "难度",
                                            "区分度")] + rates

        out["Pzlfxb"].append([name, column_full] + row("全片", False))

        def by_mean(units):
            def key(u):
                st = stats[u][1]
                return (0, -Fraction(st["sum"], st["n"])) if st else (1, 0)
            return sorted(units, key=key)  # stable: equal means keep name order

        for u in by_mean(schools):
            out["Xzlfxb"].append([u, name] + row(u, True))
        for u in by_mean(classes):
            record = first_record.get(u)
            teacher = None if record is None else record["班主任" if name == "总分" else name + "教师"]
            out["Bzlfxb"].append([u[0], u[1], teacher or None, name] + row(u, True))

    # Lines per 类别: the region, then the schools and classes holding it.
    standard_spreads = [Spread([v for v in c[4] if v is not None]) for c in columns[:-1]]
    sx, lj = [], []
    for cat in categories:
        in_cat = [i for i in range(rows) if student[i] and student[i]["类别"] == cat and totals[i] is not None]
        in_cat_set = set(in_cat)
        for _, line in lines[lines["类别"] == cat].iterrows():
            at = tenths(line["分数"])
            for u in ["全片"] + schools + classes:
                m = [i for i in member_rows[u] if i in in_cat_set]
                if u != "全片" and not m:
                    continue
                reached = sum(1 for i in m if totals[i] >= at)
                near = sum(1 for i in m if at - 10 * margin <= totals[i] < at)
                unit_school, unit_class = (u, None) if isinstance(u, str) else u
                sx.append([cat, line["线名"], Decimal(at) / 10, unit_school, unit_class, len(m), reached,
                           half_up(Fraction(100 * reached, len(m))) if m else None, near])
            near_rows = [i for i in in_cat if at - 10 * margin <= totals[i] < at]
            near_rows.sort(key=lambda i: -totals[i])
            for i in near_rows:
                weakest, lowest = None, None
                for j, c in enumerate(columns[:-1]):
                    if not c[2][i]:
                        continue
                    z = standard_spreads[j].z(c[4][i])
                    if z is not None and (lowest is None or z < lowest):
                        weakest, lowest = c[0], z
                lj.append([cat, line["线名"], Decimal(at) / 10, school[i], cls[i], fszb.at[i, "考号"],
                           fszb.at[i, "姓名"], Decimal(totals[i]) / 10, Decimal(at - totals[i]) / 10,
                           student[i]["片名次"], weakest])
    out["Sxtjb"], out["Ljsb"] = sx, lj

    # Standard scores: each column over its own values; the total within 类别.
    category_spreads = {cat: Spread([totals[i] for i in range(rows) if student[i] and student[i]["类别"] == cat
                                     and totals[i] is not None]) for cat in categories}
    bz = []
    for i in range(rows):
        cells = [school[i], cls[i], fszb.at[i, "考号"], fszb.at[i, "姓名"]]
        for j, c in enumerate(columns[:-1]):
            z = standard_spreads[j].z(c[4][i])
            cells.append(None if z is None else half_up(Fraction(z)))
        z = category_spreads[student[i]["类别"]].z(totals[i]) if student[i] else None
        cells.append(None if z is None else half_up(Fraction(z)))
        bz.append(cells)
    out["Bzfb"] = bz
    return out


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        cli(folder, "demo", "--gaokao", "3+1+2", "--schools", "3", "--classes", "3", "--students", "720", "--seed", "7")
        failures += compare(folder, "3+1+2", expected_tables)
        # A wider 临界分差, a line with a decimal and more 临界生.
        cli(folder, "quality-settings", "--margin", "25", "--low", "50")
        cli(folder, "gaokao", "line", "历史类", "本科线", "455.5")
        cli(folder, "analyze", "--items", "quality")
        failures += compare(folder, "3+1+2, 临界分差 25", expected_tables)
    with tempfile.TemporaryDirectory() as folder:
        cli(folder, "demo", "--gaokao", "3+3", "--schools", "3", "--classes", "2", "--students", "480", "--seed", "11")
        failures += compare(folder, "3+3 山东", expected_tables)
    if failures:
        raise SystemExit(f"{failures} table(s) differ")


if __name__ == "__main__":
    main()
