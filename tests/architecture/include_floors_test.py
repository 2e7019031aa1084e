#!/usr/bin/env python3
"""The include check catches what it is there to catch: small source trees,
each with one fault or none, and what the check says about them."""

import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "include_floors.py")

# name, files (path: text), expected exit code, a phrase the report must hold
CASES = [
    ("down the floors", {"store/A.h": "", "stats/B.cpp": '#include "store/A.h"\n',
                         "quality/gui/W.cpp": '#include "stats/B.h"\n#include "ui/G.h"\n',
                         "stats/B.h": "", "ui/G.h": "", "main.cpp": '#include "quality/gui/W.h"\n',
                         "quality/gui/W.h": ""}, 0, ""),
    ("up a floor", {"store/A.cpp": '#include "stats/B.h"\n', "stats/B.h": ""}, 1, "points up from store to stats"),
    ("across a floor", {"stats/A.cpp": '#include "exchange/B.h"\n', "exchange/B.h": ""}, 1, "share a floor"),
    ("gui from a core", {"quality/A.cpp": '#include "query/gui/W.h"\n', "query/gui/W.h": ""}, 1,
     "core file includes a window"),
    ("an unplaced folder", {"reports/A.cpp": ""}, 1, "a folder on no floor"),
    ("an unplaced include", {"stats/A.cpp": '#include "odd/B.h"\n', "odd/B.h": ""}, 1, "on no floor"),
    ("not ours", {"stats/A.cpp": '#include "xlsxwriter.h"\n'}, 0, ""),
]


def run(files):
    with tempfile.TemporaryDirectory() as src:
        for path, text in files.items():
            full = os.path.join(src, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as out:
                out.write(text)
        done = subprocess.run([sys.executable, CHECK, src], capture_output=True, text=True)
        return done.returncode, done.stdout


def main():
    failures = 0
    for name, files, code, phrase in CASES:
        got, report = run(files)
        if got != code or phrase not in report:
            failures += 1
            print(f"FAIL {name}: exit {got} (expected {code}), report:\n{report}")
    print(f"{len(CASES) - failures} of {len(CASES)} cases as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
