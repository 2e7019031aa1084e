#!/usr/bin/env python3
"""Fails when an #include of src/ points up the floors or across one.

The subsystems stand on floors, from the bottom up. A file may include its own
subsystem's files and those of any subsystem on a lower floor; never a higher
floor, never another subsystem on its own floor. A subsystem's gui/ folder
stands on its subsystem's floor; its core folder never includes a gui/ folder
or the shared widgets of ui/ (the core library has no widgets). Every folder
under src/ has to be named here: a new one is placed on a floor on purpose.

Usage: include_floors.py SRC_DIR
"""

import os
import re
import sys

# From the bottom. The program-level glue (programs/) stands below the programs
# that call it; main.cpp at the top of src/ is the desktop program.
FLOORS = [
    ["platform"],
    ["store"],
    ["ui"],
    ["stats", "exchange"],
    ["editing"],
    ["query"],
    ["gaokao"],
    ["quality", "packages"],
    ["compare", "items", "app"],
    ["programs"],
    ["cli", "."],
]

# Subsystems without windows of their own, and the windows' own floor.
WITHOUT_GUI = {"platform", "store", "ui", "programs", "cli", "."}
# Subsystems whose core may use widgets: the shared widgets themselves and the
# programs, which are linked with every window.
WIDGET_FOLDERS = {"ui", "programs", "cli", "."}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")


def floor_of():
    floors = {}
    for level, names in enumerate(FLOORS):
        for name in names:
            floors[name] = level
    return floors


def known_folders(floors):
    known = set()
    for name in floors:
        if name == ".":
            continue
        known.add(name)
        if name not in WITHOUT_GUI:
            known.add(name + "/gui")
    return known


def owner(folder):
    """(subsystem, is_gui) of a folder relative to src/."""
    if folder in ("", "."):
        return ".", False
    parts = folder.split("/")
    return parts[0], len(parts) > 1 and parts[1] == "gui"


def check(src):
    floors = floor_of()
    known = known_folders(floors)
    problems = []
    for root, dirs, files in os.walk(src):
        dirs.sort()
        folder = os.path.relpath(root, src).replace(os.sep, "/")
        sources = [f for f in sorted(files) if f.endswith(SOURCE_SUFFIXES)]
        if folder != "." and folder not in known:
            if sources or not dirs:
                problems.append(f"src/{folder}/: a folder on no floor; place it in {sys.argv[0]}")
            continue
        subsystem, in_gui = owner(folder)
        for name in sources:
            path = os.path.join(root, name)
            here = f"src/{folder}/{name}" if folder != "." else f"src/{name}"
            with open(path, encoding="utf-8") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = match.group(1)
                    if not os.path.isfile(os.path.join(src, target)):
                        continue  # not one of ours
                    target_subsystem, target_gui = owner(os.path.dirname(target))
                    where = f"{here}:{number}: #include \"{target}\""
                    if target_subsystem not in floors:
                        problems.append(f"{where}: src/{os.path.dirname(target)}/ is on no floor")
                        continue
                    widgets = target_gui or target_subsystem == "ui"
                    if widgets and not in_gui and subsystem not in WIDGET_FOLDERS:
                        problems.append(f"{where}: a core file includes a window or widget")
                    if target_subsystem == subsystem:
                        continue
                    if floors[target_subsystem] > floors[subsystem]:
                        problems.append(f"{where}: points up from {subsystem} to {target_subsystem}")
                    elif floors[target_subsystem] == floors[subsystem]:
                        problems.append(
                            f"{where}: {subsystem} and {target_subsystem} share a floor and may not include each other")
    return problems


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    src = sys.argv[1]
    if not os.path.isdir(src):
        print(f"no folder {src}", file=sys.stderr)
        return 2
    problems = check(src)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) against the floors", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
