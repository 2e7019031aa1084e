#!/usr/bin/env python3
"""The paper analysis computed with pandas and numpy on the CSV files that
`bench_items prepare DIR STUDENTS --csv` writes: the same six tables (paper,
items, schools and classes per item, options, knowledge points, checks) as the
`items` analysis item, for timing against it. The files are read first and
not timed; the tables are built in memory and not written anywhere.

    python3 bench/items_pandas.py DIR [GROUP_PERCENT]
"""
import sys
import time

import numpy as np
import pandas as pd


def r2(x):
    # Half away from zero at two decimals.
    return np.sign(x) * np.floor(np.abs(x) * 100 + 0.5) / 100


def r3(x):
    return np.sign(x) * np.floor(np.abs(x) * 1000 + 0.5) / 1000


def alpha(item_var_sum, total_var, m):
    if m < 2 or total_var <= 0:
        return np.nan
    return m / (m - 1) * (1 - item_var_sum / total_var)


def analyse_subject(subject, settings, fszb, scores, responses, units, group_percent):
    items = settings["题号"].astype(str).tolist()
    full = settings["满分"].to_numpy(float)
    objective = (settings["题型"] == "客观").to_numpy()
    first = fszb.drop_duplicates("考号")[["学校", "班级", "考号", "姓名", subject]]
    merged = scores.merge(first, on="考号", how="left")
    counted = merged[merged[subject].notna()].reset_index(drop=True)
    X = counted[items].to_numpy(float)
    total = X.sum(axis=1)
    n, m = X.shape
    k = max(1, (n * group_percent + 50) // 100)
    keyed = pd.DataFrame({"t": total, "考号": counted["考号"].to_numpy()})
    high = keyed.sort_values(["t", "考号"], ascending=[False, True]).index[:k]
    low = keyed.sort_values(["t", "考号"], ascending=[True, True]).index[:k]

    item_var = X.var(axis=0)
    total_var = total.var()
    a = alpha(item_var.sum(), total_var, m)
    paper = {
        "科目": subject, "题数": m, "满分": full.sum(), "实考人数": n,
        "平均分": r2(total.mean()), "标准差": r2(np.sqrt(total_var)),
        "难度": r2(total.mean() / full.sum()),
        "区分度": r2((total[high].mean() - total[low].mean()) / full.sum()),
        "信度": r3(a), "标准误": r2(np.sqrt(total_var) * np.sqrt(1 - a)),
        "客观题得分率": r2(X[:, objective].sum() / (n * full[objective].sum()) * 100),
        "主观题得分率": r2(X[:, ~objective].sum() / (n * full[~objective].sum()) * 100),
    }

    rest = total[:, None] - X
    xc = X - X.mean(axis=0)
    rc = rest - rest.mean(axis=0)
    with np.errstate(invalid="ignore", divide="ignore"):
        corr = (xc * rc).sum(axis=0) / np.sqrt((xc ** 2).sum(axis=0) * (rc ** 2).sum(axis=0))
    deleted = np.array([alpha(item_var.sum() - item_var[i], rest[:, i].var(), m - 1) for i in range(m)])
    discrimination = r2((X[high].mean(axis=0) - X[low].mean(axis=0)) / full)
    verdict = np.select([discrimination >= 0.4, discrimination >= 0.3, discrimination >= 0.2],
                        ["优秀", "良好", "尚可"], "较差")
    verdict = np.where(objective & (corr < 0), "答案可能有误", verdict)
    item_table = pd.DataFrame({
        "科目": subject, "序号": np.arange(1, m + 1), "题号": items, "题型": settings["题型"].to_numpy(),
        "满分": full, "知识点": settings["知识点"].to_numpy(), "实考人数": n,
        "平均分": r2(X.mean(axis=0)), "得分率": r2(X.mean(axis=0) / full * 100), "标准差": r2(X.std(axis=0)),
        "满分率": r2((X == full).mean(axis=0) * 100), "零分率": r2((X == 0).mean(axis=0) * 100),
        "难度": r2(X.mean(axis=0) / full), "区分度": discrimination, "相关区分度": r3(corr),
        "删除后信度": r3(deleted), "评价": verdict,
    })

    # Schools and classes: sums, full and zero counts per item.
    frame = pd.DataFrame(X, columns=items)
    full_frame = pd.DataFrame(X == full, columns=items)
    zero_frame = pd.DataFrame(X == 0, columns=items)
    keys = counted[["学校", "班级"]]
    unit_tables = []
    region_rate = X.mean(axis=0) / full * 100
    for by in (["学校"], ["学校", "班级"]):
        valid = keys[by].notna().all(axis=1) & (keys[by] != "").all(axis=1)
        grouped = frame[valid].groupby([keys.loc[valid, c] for c in by])
        sums, counts = grouped.sum(), grouped.size()
        fulls = full_frame[valid].groupby([keys.loc[valid, c] for c in by]).sum()
        zeros = zero_frame[valid].groupby([keys.loc[valid, c] for c in by]).sum()
        c = counts.to_numpy()[:, None]
        rate = sums.to_numpy() / c / full * 100
        long = pd.DataFrame({
            "实考人数": np.repeat(counts.to_numpy(), m),
            "平均分": r2((sums.to_numpy() / c).ravel()), "得分率": r2(rate.ravel()),
            "满分率": r2((fulls.to_numpy() / c * 100).ravel()), "零分率": r2((zeros.to_numpy() / c * 100).ravel()),
            "得分率差": r2((rate - region_rate).ravel()), "题号": np.tile(items, len(counts)),
        })
        index = np.repeat(np.arange(len(counts)), m)
        for level, name in enumerate(by):
            long[name] = sums.index.get_level_values(level).to_numpy()[index] if len(by) > 1 else sums.index.to_numpy()[index]
        unit_tables.append(long)
    unit_table = pd.concat(unit_tables, ignore_index=True)
    order = units.reset_index().drop_duplicates(["学校", "班级"])
    unit_table = unit_table.merge(order, on=["学校", "班级"], how="left")

    # Options: the share of counted students whose letters hold each one.
    answered = responses.merge(counted[["考号"]].assign(_row=np.arange(n)), on="考号")
    answered = answered.sort_values("_row")
    option_rows = []
    high_mask = np.zeros(n, bool)
    high_mask[high] = True
    low_mask = np.zeros(n, bool)
    low_mask[low] = True
    for item in responses.columns[1:]:
        letters = answered[item].fillna("").astype(str).to_numpy()
        for letter in ["A", "B", "C", "D", "未作答"]:
            chosen = (letters == "") if letter == "未作答" else (np.char.find(letters.astype("U8"), letter) >= 0)
            count = chosen.sum()
            option_rows.append((subject, item, letter, count, r2(count / n * 100),
                                r2(chosen[high_mask].sum() / k * 100), r2(chosen[low_mask].sum() / k * 100),
                                r2(total[chosen].mean()) if count else np.nan))
    options = pd.DataFrame(option_rows, columns=["科目", "题号", "选项", "选择人数", "选择率", "高分组选择率",
                                                 "低分组选择率", "平均卷面分"])

    # Knowledge points: the sum of their items per student, then per unit.
    point_rows = []
    points = settings["知识点"].fillna("").astype(str).str.split("、")
    names = []
    for p in points:
        for name in p:
            if name and name not in names:
                names.append(name)
    for name in names:
        members = [i for i, p in enumerate(points) if name in p]
        part = X[:, members].sum(axis=1)
        part_full = full[members].sum()
        region = part.mean() / part_full * 100
        point_rows.append(pd.DataFrame({"知识点": [name], "学校": ["全片"], "得分率": [r2(region)]}))
        for by in (["学校"], ["学校", "班级"]):
            grouped = pd.Series(part).groupby([keys[c] for c in by]).mean() / part_full * 100
            point_rows.append(pd.DataFrame({"知识点": name, "得分率": r2(grouped.to_numpy()),
                                            "得分率差": r2(grouped.to_numpy() - region)}))
    point_table = pd.concat(point_rows, ignore_index=True)

    # Checks: a present score that differs from the 卷面分, one without items,
    # items without a present score.
    merged["卷面分"] = merged[items].sum(axis=1)
    present = first[first[subject].notna()]
    joined = present.merge(merged[["考号", "卷面分"]], on="考号", how="outer")
    checks = joined[(joined[subject] != joined["卷面分"])].sort_values("考号")
    paper["不符人数"] = len(checks)
    return paper, item_table, unit_table, options, point_table, checks


def main():
    folder = sys.argv[1]
    group_percent = int(sys.argv[2]) if len(sys.argv) > 2 else 27
    start = time.perf_counter()
    fszb = pd.read_csv(f"{folder}/Fszb.csv", dtype={"考号": str, "学校": str, "班级": str})
    units = pd.read_csv(f"{folder}/Bjxxb.csv", dtype=str)
    settings = pd.read_csv(f"{folder}/Xtszb.csv", dtype={"题号": str, "答案": str, "知识点": str})
    subjects = list(dict.fromkeys(settings["科目"]))
    data = []
    for j, subject in enumerate(subjects):
        scores = pd.read_csv(f"{folder}/scores{j}.csv", dtype={"考号": str})
        responses = pd.read_csv(f"{folder}/responses{j}.csv", dtype=str, keep_default_na=False)
        data.append((subject, settings[settings["科目"] == subject].reset_index(drop=True), scores, responses))
    loaded = time.perf_counter()
    papers = []
    for subject, subject_settings, scores, responses in data:
        paper, *_ = analyse_subject(subject, subject_settings, fszb, scores, responses, units, group_percent)
        papers.append(paper)
    done = time.perf_counter()
    print(f"read: {loaded - start:.2f} s")
    print(f"analysis: {done - loaded:.2f} s")
    print(pd.DataFrame(papers).to_string(index=False))


if __name__ == "__main__":
    main()
