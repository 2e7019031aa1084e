#!/usr/bin/env python3
"""Recomputes the comparison of two 新高考 exams with pandas and exact
fractions and compares it with the tables the program wrote.

The current exam is a 3+1+2 demo region. The earlier exam is a copy of it
in which some scores are moved and some students chose the other 首选 subject
(their 首选 score moved to it), analysed again. The rules are written down
here afresh: totals from Xkcjb, ranks within the 类别 recomputed from the
totals (1 + the number of higher totals), 进退 only for a student with the
same 类别 in both exams, standard scores within the 类别, 上次类别/本次类别,
the rows by 类别 and 本次片名次, the risers and fallers of each school's and
class's total, the 比均率 of the total against the mean 新高考 总分, and each
类别's total of the schools and classes (Lbtjb) with its students' progress.

    compare_gaokao.py TESSARIN_CLI
"""
import shutil
import subprocess
import tempfile
from decimal import Decimal, getcontext
from fractions import Fraction

import pandas as pd

getcontext().prec = 60
# The program is run and its tables read as the 新高考 tables' check does.
from gaokao_tables import cli, table  # noqa: E402

KEY = "quorvida"
PAGE_SIZE = 16384


def sql(folder, statements):
    script = f"PRAGMA key='{KEY}';\nPRAGMA cipher_page_size={PAGE_SIZE};\n" + statements
    done = subprocess.run(["sqlcipher", f"{folder}/data.dat"], input=script, capture_output=True, text=True)
    if done.returncode != 0 or "Error" in done.stderr:
        raise SystemExit(f"sqlcipher: {done.stderr}")


def number(text):
    return None if text == "" else Fraction(Decimal(text))


def half_away(value, places=2):
    scaled = abs(value) * 10**places
    whole = int(scaled + Fraction(1, 2))
    return Fraction(whole if value >= 0 else -whole, 10**places)


def make_earlier(current, earlier):
    """A copy of the current exam with moved scores and changed 首选 subjects."""
    shutil.copy(f"{current}/data.dat", f"{earlier}/data.dat")
    subjects = table(current, "Kmszb")
    moves = []
    for _, s in subjects.iterrows():
        name, full = s["科目名称"], s["科目满分"]
        moves.append(f'"{name}" = CASE WHEN "{name}" IS NULL THEN NULL ELSE '
                     f'max(0, min({full}, "{name}" + (rowid * 7 + {len(moves)}) % 21 - 10)) END')
    sql(earlier, f"UPDATE Fszb SET {', '.join(moves)};\n"
        # Every seventh 物理类 student chose 历史 last time, every fifth 历史类 one 物理.
        "UPDATE Fszb SET 历史 = 物理, 物理 = NULL WHERE 考号 IN "
        "(SELECT 考号 FROM Xkb WHERE 类别 = '物理类' AND rowid % 7 = 0);\n"
        "UPDATE Xkb SET 类别 = '历史类', 组合 = '史' || substr(组合, 2) WHERE 类别 = '物理类' AND rowid % 7 = 0;\n"
        "UPDATE Fszb SET 物理 = 历史, 历史 = NULL WHERE 考号 IN "
        "(SELECT 考号 FROM Xkb WHERE 类别 = '历史类' AND rowid % 5 = 1);\n"
        "UPDATE Xkb SET 类别 = '物理类', 组合 = '物' || substr(组合, 2) WHERE 类别 = '历史类' AND rowid % 5 = 1;\n")
    cli(earlier, "analyze")


def exam(folder):
    """Each Zfmcb row with its 新高考 total, 类别 and ranks recomputed within the 类别."""
    students = table(folder, "Zfmcb")[["学校", "班级", "考号", "姓名", "总分"]].copy()
    xkcjb = table(folder, "Xkcjb")
    by_number = xkcjb.drop_duplicates("考号").set_index("考号")
    students["类别"] = students["考号"].map(by_number["类别"]).fillna("")
    gaokao_total = students["考号"].map(by_number["总分"])
    students["total"] = [number(g) if isinstance(g, str) else number(t)
                         for g, t in zip(gaokao_total, students["总分"])]
    ranked = students[(students["类别"] != "") & students["total"].notna()].copy()
    ranked["t"] = ranked["total"].astype(object).map(float)
    students["片名次"] = ranked.groupby("类别")["t"].rank(method="min", ascending=False)
    students["校名次"] = ranked.groupby(["类别", "学校"])["t"].rank(method="min", ascending=False)
    students["标准分"] = None
    for _, group in ranked.groupby("类别"):
        values = list(group["total"])
        mean = sum(values) / len(values)
        variance = sum((v - mean) ** 2 for v in values) / len(values)
        if variance == 0:
            continue
        sigma = Decimal(variance.numerator).sqrt() / Decimal(variance.denominator).sqrt()
        for i, v in zip(group.index, values):
            z = Fraction(Decimal(v.numerator) / Decimal(v.denominator) - Decimal(mean.numerator) /
                         Decimal(mean.denominator)) / Fraction(sigma)
            students.at[i, "标准分"] = half_away(z)
    order = list(dict.fromkeys(c for c in xkcjb["类别"] if c))
    return students, order, ranked


def expected_personal(now, before, order):
    numbers_now, numbers_before = now["考号"].value_counts(), before["考号"].value_counts()
    earlier_of = {r["考号"]: i for i, r in before.iterrows() if numbers_before[r["考号"]] == 1}
    rows = []
    for i, r in now.iterrows():
        j = earlier_of.get(r["考号"])
        if r["考号"] == "" or numbers_now[r["考号"]] != 1 or j is None or before.at[j, "姓名"] != r["姓名"]:
            continue
        b = before.loc[j]
        same = r["类别"] != "" and r["类别"] == b["类别"]

        def change(x, y, sign=1):
            return None if not same or pd.isna(x) or pd.isna(y) or x is None or y is None else sign * (x - y)

        rank_now = r["片名次"]
        rows.append({
            "考号": r["考号"], "上次总分": b["total"], "本次总分": r["total"],
            "上次片名次": b["片名次"], "本次片名次": rank_now, "片名次进退": change(b["片名次"], rank_now),
            "上次校名次": b["校名次"], "本次校名次": r["校名次"], "校名次进退": change(b["校名次"], r["校名次"]),
            "上次标准分": b["标准分"], "本次标准分": r["标准分"], "标准分进退": change(r["标准分"], b["标准分"]),
            "上次类别": b["类别"], "本次类别": r["类别"],
            "_key": (pd.isna(rank_now), order.index(r["类别"]) if r["类别"] in order else len(order),
                     0 if pd.isna(rank_now) else rank_now, i),
            "_school": r["学校"], "_class": r["班级"],
        })
    rows.sort(key=lambda row: row["_key"])
    return rows


def text(value):
    if value is None or (isinstance(value, float) and pd.isna(value)):
        return ""
    value = Fraction(value)
    return format(Decimal(value.numerator) / Decimal(value.denominator), "f").rstrip("0").rstrip(".") \
        if value.denominator != 1 else str(value.numerator)


def stored(value):
    return "" if value == "" else text(number(value))


def check(current, earlier):
    now, order, ranked = exam(current)
    before, _, before_ranked = exam(earlier)
    out = cli(current, "compare", f"{earlier}/data.dat", "--by", "考号")
    personal = expected_personal(now, before, order)
    columns = ["考号", "上次总分", "本次总分", "上次片名次", "本次片名次", "片名次进退", "上次校名次", "本次校名次",
               "校名次进退", "上次标准分", "本次标准分", "标准分进退", "上次类别", "本次类别"]
    grjtb = table(current, "Grjtb")
    got = [[stored(v) if c not in ("考号", "上次类别", "本次类别") else v for c, v in zip(columns, row)]
           for row in grjtb[columns].values.tolist()]
    want = [[text(row[c]) if c not in ("考号", "上次类别", "本次类别") else row[c] for c in columns]
            for row in personal]
    problems = 0
    if len(got) != len(want):
        print(f"Grjtb: {len(got)} rows, expected {len(want)}")
        problems += 1
    for g, w in zip(got, want):
        if g != w:
            print(f"Grjtb differs:\n  got  {g}\n  want {w}")
            problems += 1
            if problems > 10:
                break

    changed = sum(1 for row in personal
                  if row["上次类别"] and row["本次类别"] and row["上次类别"] != row["本次类别"])
    if changed == 0 or f"有 {changed} 名学生两次考试的类别不同" not in out:
        print(f"the notice should name {changed} students whose 类别 changed:\n{out}")
        problems += 1

    # The total's rows of Xjtb and Bjtb: matched, risers, fallers, 比均率.
    region_now = half_away(sum(ranked["total"]) / len(ranked))
    region_before = half_away(sum(before_ranked["total"]) / len(before_ranked))
    for name, keys, averages in (("Xjtb", ["学校"], "Xzfsjfb"), ("Bjtb", ["学校", "班级"], "Bzfsjfb")):
        stored_rows = table(current, name)
        stored_rows = stored_rows[stored_rows["科目"] == "总分"]
        now_avg = table(current, averages).set_index(keys)["总分平均分"]
        before_avg = table(earlier, averages).set_index(keys)["总分平均分"]
        for _, row in stored_rows.iterrows():
            key = tuple(row[k] for k in keys)
            members = [p for p in personal if (p["_school"],) + ((p["_class"],) if len(keys) == 2 else ()) == key]
            up = sum(1 for p in members if p["片名次进退"] is not None and p["片名次进退"] > 0)
            down = sum(1 for p in members if p["片名次进退"] is not None and p["片名次进退"] < 0)
            ratio_now = half_away(number(now_avg[key if len(keys) == 2 else key[0]]) / region_now * 100)
            ratio_before = half_away(number(before_avg[key if len(keys) == 2 else key[0]]) / region_before * 100)
            want_row = [str(len(members)), str(up), str(down), text(ratio_before), text(ratio_now)]
            got_row = [row["匹配人数"], row["进步人数"], row["退步人数"], stored(row["上次比均率"]),
                       stored(row["本次比均率"])]
            if got_row != want_row:
                print(f"{name} {key}: got {got_row}, want {want_row}")
                problems += 1
    # Each 类别's total: the 类别's schools and classes of Lbtjb, its students now.
    lbtjb_now, lbtjb_before = table(current, "Lbtjb"), table(earlier, "Lbtjb")
    for name, keys in (("Xjtb", ["学校"]), ("Bjtb", ["学校", "班级"])):
        stored_rows = table(current, name)
        stored_rows = stored_rows[stored_rows["科目"].str.endswith("类总分")]
        seen = set(stored_rows["科目"])
        if seen != {c + "总分" for c in order}:
            print(f"{name}: the 类别 rows are {sorted(seen)}, expected one per {order}")
            problems += 1
        for _, row in stored_rows.iterrows():
            category = row["科目"][:-2]
            key = tuple(row[k] for k in keys)

            def unit(lbtjb):
                rows = lbtjb[(lbtjb["类别"] == category) & (lbtjb["学校"] == key[0]) &
                             (lbtjb["班级"] == (key[1] if len(keys) == 2 else ""))]
                region = lbtjb[(lbtjb["类别"] == category) & (lbtjb["学校"] == "全片")]["平均分"]
                average = number(rows["平均分"].iloc[0]) if len(rows) else None
                rank = rows["名次"].iloc[0] if len(rows) else ""
                return average, rank, number(region.iloc[0]) if len(region) else None

            avg_now, rank_now, region_now_c = unit(lbtjb_now)
            avg_before, rank_before, region_before_c = unit(lbtjb_before)
            members = [p for p in personal if p["本次类别"] == category and
                       (p["_school"],) + ((p["_class"],) if len(keys) == 2 else ()) == key]
            up = sum(1 for p in members if p["片名次进退"] is not None and p["片名次进退"] > 0)
            down = sum(1 for p in members if p["片名次进退"] is not None and p["片名次进退"] < 0)

            def ratio(avg, region):
                return "" if avg is None or not region else text(half_away(avg / region * 100))

            want_row = [text(avg_before), text(avg_now), ratio(avg_before, region_before_c),
                        ratio(avg_now, region_now_c), rank_before, rank_now, str(len(members)), str(up), str(down)]
            got_row = [stored(row["上次平均分"]), stored(row["本次平均分"]), stored(row["上次比均率"]),
                       stored(row["本次比均率"]), row["上次排名"], row["本次排名"], row["匹配人数"], row["进步人数"],
                       row["退步人数"]]
            if got_row != want_row:
                print(f"{name} {key} {category}: got {got_row}, want {want_row}")
                problems += 1
    return problems


def main():
    with tempfile.TemporaryDirectory() as current, tempfile.TemporaryDirectory() as earlier:
        cli(current, "demo", "--gaokao", "3+1+2", "--schools", "3", "--classes", "3", "--students", "600")
        make_earlier(current, earlier)
        problems = check(current, earlier)
    if problems:
        raise SystemExit(f"{problems} differences")
    print("the comparison of two 新高考 exams agrees")


if __name__ == "__main__":
    main()
