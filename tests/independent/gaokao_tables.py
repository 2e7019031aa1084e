#!/usr/bin/env python3
"""Recomputes every 新高考 table from the stored settings, choices and scores,
with pandas and exact fractions, and compares them with the tables the
program made: a demo region in 3+1+2, then one in 3+3 under two presets.

The rules are written down here afresh from their definitions (the valid 组合
are generated, not parsed; ranks come from pandas' rank), so a fault in the
program's reading of them shows as a difference.

    gaokao_tables.py TESSARIN_CLI
"""
import io
import itertools
import subprocess
import sys
import tempfile
from decimal import ROUND_HALF_UP, Decimal, getcontext
from fractions import Fraction
from math import floor

import pandas as pd

getcontext().prec = 60
CLI = sys.argv[1]


def cli(folder, *args):
    done = subprocess.run([CLI, "--data-dir", folder, *args], capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit(f"{' '.join(args)}: {done.stderr}")
    return done.stdout


def table(folder, name):
    return pd.read_csv(io.StringIO(cli(folder, "dump", name)), dtype=str, keep_default_na=False)


def tenths(text):
    return None if text == "" else int((Decimal(text) * 10).to_integral_value())


def half_up(fraction, places):
    scaled = fraction * 10**places
    return Decimal(floor(scaled + Fraction(1, 2))) / Decimal(10**places)


def short_name(name):
    return {"历史": "史", "政治": "政", "思想政治": "政"}.get(name, name[:1])


def deviation(values):
    n = len(values)
    mean = Fraction(sum(values), n)
    var = sum((Fraction(v) - mean) ** 2 for v in values) / n / 100  # tenths²→marks²
    root = (Decimal(var.numerator) / Decimal(var.denominator)).sqrt()
    return root.quantize(Decimal("0.01"), rounding=ROUND_HALF_UP)


def expected_tables(folder):
    subjects = table(folder, "Kmszb")["科目名称"].tolist()
    kinds = dict(zip(*table(folder, "Xkszb")[["科目名称", "科目类别"]].T.values))
    kind = [kinds.get(s, "必考") for s in subjects]
    grades_df = table(folder, "Ffszb")
    grades_df["n"] = grades_df["序号"].astype(int)
    grades_df = grades_df.sort_values("n", kind="stable")
    grades = [(r["等级"], int(Decimal(r["比例"]) * 100), int(r["赋分上限"]), int(r["赋分下限"]))
              for _, r in grades_df.iterrows()]
    lines = table(folder, "Lbfsxb")
    fszb = table(folder, "Fszb")
    xkb = table(folder, "Xkb")
    bjxxb = table(folder, "Bjxxb")

    firsts = [j for j, k in enumerate(kind) if k == "首选"]
    converted = [j for j, k in enumerate(kind) if k in ("再选", "选考")]
    electives = mode3 = [j for j, k in enumerate(kind) if k == "选考"]
    if firsts:
        categories = [subjects[j] + "类" for j in firsts]
        valid = {}
        for f in firsts:
            for pair in itertools.combinations([j for j in converted], 2):
                chosen = tuple(sorted((f,) + pair))
                valid[(subjects[f] + "类", "".join(short_name(subjects[j]) for j in chosen))] = chosen
    else:
        categories = ["综合"]
        valid = {("综合", "".join(short_name(subjects[j]) for j in c)): c
                 for c in itertools.combinations(electives, 3)}
    assert mode3 is electives

    choice = {}
    for _, r in xkb.iterrows():
        choice.setdefault(r["考号"], (r["类别"], r["组合"]))

    score = [[tenths(v) for v in fszb[s]] for s in subjects]
    students, problems, used = [], [], set()
    for i, r in fszb.iterrows():
        number = r["考号"]
        any_score = any(score[j][i] is not None for j in range(len(subjects)))
        if number == "" or number not in choice:
            if any_score:
                problems.append((i, "没有选科记录"))
            continue
        if number in used:
            problems.append((i, "考号重复，只按第一行计算"))
            continue
        used.add(number)
        if choice[number] not in valid:
            problems.append((i, "选科记录“%s %s”与选科设置不符" % choice[number]))
            continue
        chosen = valid[choice[number]]
        unchosen = [subjects[j] for j in range(len(subjects))
                    if kind[j] != "必考" and j not in chosen and score[j][i] is not None]
        absent = [subjects[j] for j in chosen if score[j][i] is None]
        if unchosen:
            problems.append((i, "未选科目有成绩：" + "、".join(unchosen)))
        if absent:
            problems.append((i, "已选科目缺考：" + "、".join(absent)))
        students.append({"row": i, "考号": number, "chosen": chosen, "类别": choice[number][0],
                         "组合": choice[number][1]})

    # Grades and 赋分.
    bands = {}
    for j in converted:
        takers = [s for s in students if j in s["chosen"] and score[j][s["row"]] is not None]
        n = len(takers)
        bounds, cum = [], 0
        for g in grades:
            cum += g[1]
            bounds.append((2 * n * cum + 10000) // 20000)
        bounds[-1] = n
        raws = [score[j][s["row"]] for s in takers]
        for s, y in zip(takers, raws):
            p = 1 + sum(1 for x in raws if x > y)
            s[("grade", j)] = next(g for g, b in enumerate(bounds) if p <= b)
        band = []
        for g, (_, _, upper, lower) in enumerate(grades):
            ys = [score[j][s["row"]] for s in takers if s[("grade", j)] == g]
            band.append((len(ys), max(ys) if ys else None, min(ys) if ys else None))
            for s in takers:
                if s[("grade", j)] != g:
                    continue
                y = score[j][s["row"]]
                if upper == lower:
                    t = lower
                elif max(ys) == min(ys):
                    t = upper
                else:
                    t = floor(lower + Fraction((upper - lower) * (y - min(ys)), max(ys) - min(ys)) + Fraction(1, 2))
                s[("fu", j)] = t
        bands[j] = (n, band)

    for s in students:
        i = s["row"]
        taken = [j for j in range(len(subjects)) if kind[j] == "必考" or j in s["chosen"]]
        present = [j for j in taken if score[j][i] is not None]
        s["原始总分"] = sum(score[j][i] for j in present) if present else None
        s["总分"] = (sum(score[j][i] for j in present if kind[j] in ("必考", "首选"))
                   + sum(10 * s[("fu", j)] for j in present if kind[j] in ("再选", "选考"))) if present else None
        s["学校"], s["班级"], s["姓名"] = fszb.at[i, "学校"], fszb.at[i, "班级"], fszb.at[i, "姓名"]

    df = pd.DataFrame(students)
    df["t"] = df["总分"].astype(float)
    df["片名次"] = df.groupby("类别")["t"].rank(method="min", ascending=False)
    df["校名次"] = df[df["学校"] != ""].groupby(["类别", "学校"])["t"].rank(method="min", ascending=False)
    df["班名次"] = df[(df["学校"] != "") & (df["班级"] != "")].groupby(["类别", "学校", "班级"])["t"].rank(
        method="min", ascending=False)
    df["ci"] = df["类别"].map(categories.index)
    df["has"] = df["总分"].notna()
    df["neg"] = -df["t"].fillna(0)
    df = df.sort_values(["ci", "has", "neg", "考号"], ascending=[True, False, True, True], kind="stable")

    def num(x):
        return None if x is None or (isinstance(x, float) and x != x) else x

    out = {}
    rows = []
    for _, s in df.iterrows():
        row = [s["考号"], s["姓名"], s["学校"], s["班级"], s["类别"], s["组合"]]
        for j in range(len(subjects)):
            v = score[j][s["row"]] if (kind[j] == "必考" or j in s["chosen"]) else None
            row.append(None if v is None else Decimal(v) / 10)
        for j in converted:
            g = s.get(("grade", j))
            g = None if g is None or g != g else int(g)
            row += [None if g is None else grades[g][0], None if g is None else s[("fu", j)]]
        row += [None if num(s["原始总分"]) is None else Decimal(int(s["原始总分"])) / 10,
                None if num(s["总分"]) is None else Decimal(int(s["总分"])) / 10]
        row += [None if num(s[k]) is None else int(s[k]) for k in ("片名次", "校名次", "班名次")]
        rows.append(row)
    out["Xkcjb"] = rows

    # Units: the region, then schools in class-record order, each with its classes.
    schools, classes = [], {}
    for _, r in bjxxb.iterrows():
        if r["学校"] not in schools:
            schools.append(r["学校"])
        classes.setdefault(r["学校"], [])
        if r["班级"] not in classes[r["学校"]]:
            classes[r["学校"]].append(r["班级"])
    present_groups = set(zip(fszb["学校"], fszb["班级"]))
    units = [("全片", None)]
    for sc in schools:
        if any(g[0] == sc for g in present_groups):
            units.append((sc, None))
            units += [(sc, c) for c in classes[sc] if (sc, c) in present_groups]

    def members(unit, frame):
        if unit[0] == "全片":
            return frame
        if unit[1] is None:
            return frame[frame["学校"] == unit[0]]
        return frame[(frame["学校"] == unit[0]) & (frame["班级"] == unit[1])]

    def avg(values):
        return half_up(Fraction(sum(values), 10 * len(values)), 2) if values else None

    def pct(count, of):
        return half_up(Fraction(100 * count, of), 2) if of else None

    ffq = []
    for j in converted:
        n, band = bands[j]
        for g, (name, share, upper, lower) in enumerate(grades):
            count, hi, lo = band[g]
            ffq.append([subjects[j], g + 1, name, Decimal(share) / 100, count, pct(count, n),
                        None if hi is None else Decimal(hi) / 10, None if lo is None else Decimal(lo) / 10, upper, lower])
    out["Ffqjb"] = ffq

    lbt, lbs = [], []
    for cat in categories:
        frame = df[(df["类别"] == cat) & df["has"]]
        listed = []
        for u in units:
            v = [int(x) for x in members(u, frame)["总分"]]
            if v:
                listed.append((u, v))
        sch = [avg(v) for u, v in listed if u[0] != "全片" and u[1] is None]
        cls = [avg(v) for u, v in listed if u[1] is not None]
        for u, v in listed:
            a = avg(v)
            rank = None if u[0] == "全片" else 1 + sum(1 for x in (cls if u[1] else sch) if x > a)
            lbt.append([cat, u[0], u[1], len(v), a, Decimal(max(v)) / 10, Decimal(min(v)) / 10, deviation(v), rank])
        for _, line in lines[lines["类别"] == cat].iterrows():
            mark = tenths(line["分数"])
            for u, v in listed:
                above = sum(1 for x in v if x >= mark)
                lbs.append([cat, line["线名"], Decimal(mark) / 10, u[0], u[1], len(v), above, pct(above, len(v))])
    out["Lbtjb"], out["Lbsxb"] = lbt, lbs

    zh = []
    order_of = {text: chosen for (_, text), chosen in valid.items()}
    for u in units:
        if u[1] is not None:
            continue
        frame = members(u, df)
        if len(frame) == 0:
            continue
        groups = [(t, g) for t, g in frame.groupby("组合")]
        groups.sort(key=lambda tg: (-len(tg[1]), order_of[tg[0]]))
        for text, g in groups:
            totals = [int(x) for x in g["总分"] if x == x and x is not None]
            zh.append([u[0], g["类别"].iloc[0], text, len(g), pct(len(g), len(frame)), avg(totals)])
    out["Zhtjb"] = zh

    fk, dj = [], []
    for j in converted:
        for u in units:
            frame = members(u, df)
            chose = frame[frame["chosen"].map(lambda c: j in c)]
            if len(chose) == 0:
                continue
            took = chose[chose.apply(lambda s: score[j][s["row"]] is not None, axis=1)]
            raw = [score[j][r] for r in took["row"]]
            fu = [10 * int(x) for x in took[("fu", j)]] if len(took) else []
            fk.append([subjects[j], u[0], u[1], len(chose), len(took), avg(raw), avg(fu),
                       max(fu) // 10 if fu else None, min(fu) // 10 if fu else None])
            gs = [int(x) for x in took[("grade", j)]] if len(took) else []
            for g, grade in enumerate(grades):
                count = gs.count(g)
                dj.append([subjects[j], u[0], u[1], grade[0], count, pct(count, len(took))])
    out["Ffkmtjb"], out["Djrsb"] = fk, dj

    out["Xkjcb"] = [[fszb.at[i, "考号"], fszb.at[i, "姓名"], fszb.at[i, "学校"], fszb.at[i, "班级"], text]
                    for i, text in problems]

    # Each subject's band table: a row per class record with score rows. A
    # 首选/再选/选考 subject counts its choosers (a 考号 on its first row) and
    # only their scores; a 必考 subject the class record and every score row.
    chosen_by_row = {s["row"]: s["chosen"] for s in students}
    fdb = table(folder, "Fdb").set_index("科目")
    for j, name in enumerate(subjects):
        points = [int(v) for v in fdb.loc[name].tolist()]
        rows = []
        for _, record in bjxxb.iterrows():
            members = [i for i in range(len(fszb))
                       if fszb.at[i, "学校"] == record["学校"] and fszb.at[i, "班级"] == record["班级"]]
            if not members:
                continue
            if kind[j] == "必考":
                counted = members
                heads = [int(record["学生基数"]), int(record["参评人数"]),
                         sum(1 for i in members if fszb.at[i, "姓名"] != "")]
            else:
                counted = [i for i in members if j in chosen_by_row.get(i, ())]
                sat = sum(1 for i in counted if score[j][i] is not None)
                heads = [len(counted), len(counted), sat]
            values = [score[j][i] for i in counted if score[j][i] is not None]
            bands = [sum(1 for v in values if 10 * points[k + 1] <= v and (v <= 10 * points[k] if k == 0
                                                                           else v < 10 * points[k]))
                     for k in range(len(points) - 1)]
            rows.append([record["学校"], record["班级"], record[name + "教师"], *heads, *bands])
        out[name + "单科分段人数表"] = rows
    return out


def same(expected, stored):
    if expected is None or expected == "":
        return stored == ""
    if isinstance(expected, str):
        return stored == expected
    try:
        return Decimal(stored) == Decimal(expected)
    except Exception:
        return False


def compare(folder, label, expected_of=None):
    """The stored tables against `expected_of(folder)` (by default the 新高考 tables')."""
    expected = (expected_of or expected_tables)(folder)
    failures = 0
    for name, rows in expected.items():
        stored = table(folder, name)
        got = stored.values.tolist()
        if len(got) != len(rows):
            print(f"{label} {name}: {len(got)} rows, expected {len(rows)}")
            failures += 1
            continue
        for r, (want, have) in enumerate(zip(rows, got)):
            if len(want) != len(have) or not all(same(w, h) for w, h in zip(want, have)):
                print(f"{label} {name} row {r + 1}: {have} != {want}")
                failures += 1
                break
        print(f"{label} {name}: {len(rows)} rows checked")
    return failures


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        cli(folder, "demo", "--gaokao", "3+1+2", "--schools", "3", "--classes", "3", "--students", "720", "--seed", "7")
        failures += compare(folder, "3+1+2")
    with tempfile.TemporaryDirectory() as folder:
        cli(folder, "demo", "--gaokao", "3+3", "--schools", "3", "--classes", "2", "--students", "480", "--seed", "11")
        failures += compare(folder, "3+3 山东")
        cli(folder, "gaokao", "set", "3+3", "--scheme", "浙江")
        cli(folder, "analyze", "--items", "gaokao")
        failures += compare(folder, "3+3 浙江")
    if failures:
        raise SystemExit(f"{failures} table(s) differ")


if __name__ == "__main__":
    main()
