#!/usr/bin/env python3
"""Recomputes the total-score tables of a 新高考 exam with pandas and exact
fractions and compares them with the tables the program made, on a 3+1+2 demo
region and a 3+3 one, under each head-count basis:

- Zfmcb: the 新高考 总分 of Xkcjb for every student with a 类别, ranked within
  his 类别 (pandas' rank, ties sharing the lower place) in region, school and
  class; a score row outside Xkcjb keeps the raw sum over every subject (empty
  when one is missing), no rank and no 类别; and 总分, ranks and 类别 equal
  Xkcjb's for every student;
- Xzfsjfb and Bzfsjfb: the sum of the students' 新高考 总分 over the unit
  (both 类别 together) divided by the basis, two decimals halves up, ranked;
- Zffdfstjb and XZffdfstjb: the 新高考 总分 counted per band.

Xkcjb itself is checked from its definitions by gaokao_tables.py.

    gaokao_totals.py TESSARIN_CLI
"""
import tempfile
from decimal import Decimal
from fractions import Fraction
from math import floor

import pandas as pd

# The program is run and its tables read as the 新高考 tables' check does.
from gaokao_tables import cli, same, table, tenths  # noqa: E402


def half_up(fraction, places=2):
    scaled = fraction * 10**places
    return Decimal(floor(scaled + Fraction(1, 2))) / Decimal(10**places)


def ranks(frame, by):
    """1 + the number of rows of the same scope with a greater total."""
    ranked = frame[frame["t"].notna()]
    if by:
        ranked = ranked[(ranked[by] != "").all(axis=1)]
        return ranked.groupby(by)["t"].rank(method="min", ascending=False)
    return ranked["t"].rank(method="min", ascending=False)


def expected_totals(folder):
    subjects = table(folder, "Kmszb")["科目名称"].tolist()
    fszb = table(folder, "Fszb")
    xkcjb = table(folder, "Xkcjb").set_index("考号")
    rows = []
    for _, r in fszb.iterrows():
        if r["考号"] in xkcjb.index:
            x = xkcjb.loc[r["考号"]]
            rows.append({"t": tenths(x["总分"]), "类别": x["类别"], "counted": True})
        else:
            scores = [tenths(r[s]) for s in subjects]
            raw = None if None in scores else sum(scores)
            rows.append({"t": None, "raw": raw, "类别": "", "counted": False})
    frame = pd.DataFrame(rows)
    frame["学校"], frame["班级"], frame["考号"], frame["姓名"] = fszb["学校"], fszb["班级"], fszb["考号"], fszb["姓名"]
    frame["t"] = frame["t"].astype("float")
    counted = frame[frame["counted"]]
    place = {}
    for column, scope in (("片名次", ["类别"]), ("校名次", ["类别", "学校"]), ("班名次", ["类别", "学校", "班级"])):
        place[column] = ranks(counted, scope)
    zfmcb = []
    for i, r in frame.iterrows():
        total = r["t"] if r["counted"] else r.get("raw")
        row = [r["考号"], None if total is None or total != total else Decimal(int(total)) / 10]
        for column in ("班名次", "校名次", "片名次"):
            p = place[column].get(i)
            row.append(None if p is None or p != p else int(p))
        row.append(r["类别"])
        zfmcb.append(row)
    return frame, zfmcb


def averages(frame, bjxxb, keys, basis):
    heads = bjxxb.copy()
    for c in ("学生基数", "参评人数"):
        heads[c] = heads[c].astype(int)
    heads = heads.groupby(keys, sort=False)[["学生基数", "参评人数"]].sum()
    counted = frame[frame["counted"]]
    out = []
    for key, h in heads.iterrows():
        key = key if isinstance(key, tuple) else (key,)
        inside = frame
        for k, v in zip(keys[:2], key):  # a class by its school and name
            inside = inside[inside[k] == v]
        if len(inside) == 0:
            continue
        mine = counted.loc[counted.index.intersection(inside.index)]
        named = int((mine["姓名"] != "").sum())
        totals = [int(t) for t in mine["t"] if t == t]
        divisor = {"学生基数": int(h["学生基数"]), "参评人数": int(h["参评人数"]), "参考人数": named}[basis]
        average = half_up(Fraction(sum(totals), 10 * divisor)) if totals and divisor > 0 else None
        out.append([*key, int(h["学生基数"]), int(h["参评人数"]), named, average])
    values = [r[-1] for r in out if r[-1] is not None]
    for r in out:
        r.append(None if r[-1] is None else 1 + sum(v > r[-1] for v in values))
    return out


def bands(frame, bjxxb, points):
    counted = frame[frame["counted"]]
    out = []
    for _, c in bjxxb.iterrows():
        inside = frame[(frame["学校"] == c["学校"]) & (frame["班级"] == c["班级"])]
        if len(inside) == 0:
            continue
        mine = counted.loc[counted.index.intersection(inside.index)]
        totals = [int(t) for t in mine["t"] if t == t]
        row = [c["学校"], c["班级"], c["班主任"], int(c["学生基数"]), int(c["参评人数"]), int((mine["姓名"] != "").sum())]
        for k in range(len(points) - 1):
            high, low = points[k] * 10, points[k + 1] * 10
            row.append(sum(1 for t in totals if low <= t and (t <= high if k == 0 else t < high)))
        out.append(row)
    return out


def check(label, stored, rows):
    got = stored.values.tolist()
    if len(got) != len(rows):
        print(f"{label}: {len(got)} rows, expected {len(rows)}")
        return 1
    for r, (want, have) in enumerate(zip(rows, got)):
        if len(want) != len(have) or not all(same(w, h) for w, h in zip(want, have)):
            print(f"{label} row {r + 1}: {have} != {want}")
            return 1
    print(f"{label}: {len(rows)} rows checked")
    return 0


def compare(folder, label, basis):
    failures = 0
    frame, zfmcb = expected_totals(folder)
    stored = table(folder, "Zfmcb")
    failures += check(f"{label} Zfmcb", stored[["考号", "总分", "班名次", "校名次", "片名次", "类别"]], zfmcb)
    # Zfmcb and Xkcjb agree student by student.
    joined = stored.merge(table(folder, "Xkcjb"), on="考号", suffixes=("", "_x"))
    columns = ["总分", "片名次", "校名次", "班名次", "类别"]
    differ = joined[(joined[columns].values != joined[[c + "_x" for c in columns]].values).any(axis=1)]
    if len(joined) == 0 or len(differ):
        print(f"{label} Zfmcb and Xkcjb differ for {len(differ)} of {len(joined)} students")
        failures += 1
    bjxxb = table(folder, "Bjxxb")
    failures += check(f"{label} Xzfsjfb", table(folder, "Xzfsjfb"),
                      averages(frame, bjxxb.sort_values("学校", kind="stable"), ["学校"], basis))
    failures += check(f"{label} Bzfsjfb", table(folder, "Bzfsjfb"),
                      averages(frame, bjxxb.sort_values(["学校", "班级", "班主任"], kind="stable"),
                               ["学校", "班级", "班主任"], basis))
    points = [int(p) for p in table(folder, "Zffdfsb")["分段分数"]]
    classes = bands(frame, bjxxb, points)
    failures += check(f"{label} Zffdfstjb", table(folder, "Zffdfstjb"), classes)
    schools = {}
    for row in classes:
        sums = schools.setdefault(row[0], [row[0]] + [0] * (len(row) - 3))
        for k, v in enumerate(row[3:]):
            sums[1 + k] += v
    failures += check(f"{label} XZffdfstjb", table(folder, "XZffdfstjb"), list(schools.values()))
    return failures


def drop_some_choices(folder):
    """Every 40th student loses his Xkb row: he counts in no total-score figure."""
    import xlsxwriter

    xkb = table(folder, "Xkb")
    path = f"{folder}/选科.xlsx"
    book = xlsxwriter.Workbook(path)
    sheet = book.add_worksheet("选科")
    sheet.write_row(0, 0, ["考号", "选科"])
    kept = xkb[xkb.index % 40 != 7]
    for r, (_, row) in enumerate(kept.iterrows(), start=1):
        sheet.write_row(r, 0, [row["考号"], row["组合"]])
    book.close()
    cli(folder, "import", "selections", path)


def main():
    failures = 0
    for mode, seed in (("3+1+2", "5"), ("3+3", "9")):
        with tempfile.TemporaryDirectory() as folder:
            cli(folder, "demo", "--gaokao", mode, "--schools", "3", "--classes", "3", "--students", "720", "--seed", seed)
            drop_some_choices(folder)
            for basis in ("参评人数", "学生基数", "参考人数"):
                cli(folder, "analyze", "--basis", basis)
                failures += compare(folder, f"{mode} {basis}", basis)
            # A subset run counts the same totals as the whole run.
            before = table(folder, "Zfmcb")
            cli(folder, "analyze", "--items", "total-rank")
            if not before.equals(table(folder, "Zfmcb")):
                print(f"{mode}: analyze --items total-rank left another Zfmcb than the whole run")
                failures += 1
    if failures:
        raise SystemExit(f"{failures} table(s) differ")


if __name__ == "__main__":
    main()
