#!/usr/bin/env python3
"""pandas + xlsxwriter writing the workbooks of the export of all tables.

   export_all_pandas.py CELLS.json

CELLS.json (written by bench_export_all) lists the workbooks, each with its
path and sheets, each sheet with its name, column names and rows. Every sheet
becomes a DataFrame first (not timed); then the workbooks are written with
DataFrame.to_excel through xlsxwriter, one after another, as a script would.
Prints the wall-clock and CPU seconds of the writing.
"""
import json
import sys
import time

import pandas as pd
import xlsxwriter  # noqa: F401  (the engine; fail early when it is missing)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        workbooks = json.load(f)
    frames = [
        (book["path"], [(s["name"], pd.DataFrame(s["rows"], columns=s["columns"])) for s in book["sheets"]])
        for book in workbooks
    ]
    wall = time.perf_counter()
    cpu = time.process_time()
    for path, sheets in frames:
        with pd.ExcelWriter(path, engine="xlsxwriter") as writer:
            for name, frame in sheets:
                frame.to_excel(writer, sheet_name=name, index=False)
    print(f"{time.perf_counter() - wall:.3f} {time.process_time() - cpu:.3f}")


if __name__ == "__main__":
    main()
