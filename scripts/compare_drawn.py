#!/usr/bin/python3
"""Compares what two builds of Tessarin drew from the same data.

  compare_drawn.py reports EXPECTED ACTUAL
      every PDF below EXPECTED has a namesake below ACTUAL with the same pages
      holding the same words (pdftotext), and each embeds WenQuanYi Micro Hei
      (pdffonts)
  compare_drawn.py pictures EXPECTED ACTUAL [--max-share S]
      every PNG below EXPECTED has a namesake below ACTUAL of the same size
      whose pixels differ in no more than the share S (default 0.003)

Exit status 0 when everything matches; otherwise each difference is printed.
Needs poppler-utils and Pillow (Debian's python3-pil).
"""

import argparse
import pathlib
import subprocess
import sys

FONT = "WenQuanYi"
# A pixel differs when one of its channels is off by more than this: text
# drawn by two builds of the same font engine differs in its edges' shades.
CHANNEL_TOLERANCE = 48
# Text covers 0.5 to 1 % of a chart's pixels. A picture whose text is boxes
# differs from a good one in 0.9 to 2.2 % of them; the same chart drawn with
# and without hinting in 0.03 to 0.11 %. The default share lies between.
DEFAULT_MAX_SHARE = 0.003


def files(root, pattern):
    return sorted(p.relative_to(root) for p in root.rglob(pattern))


def same_names(expected, actual, pattern):
    a, b = files(expected, pattern), files(actual, pattern)
    problems = []
    if not a:
        problems.append("no %s below %s" % (pattern, expected))
    if a != b:
        problems.append("%s differ in name or number: %s against %s" % (pattern, [str(p) for p in a],
                                                                         [str(p) for p in b]))
    return a, problems


def pages_of_words(pdf):
    text = subprocess.run(["pdftotext", str(pdf), "-"], check=True, capture_output=True).stdout.decode("utf-8")
    pages = text.split("\f")
    if pages and not pages[-1].strip():
        pages.pop()
    return [page.split() for page in pages]


def embedded_fonts(pdf):
    """The fonts pdffonts lists as embedded."""
    out = subprocess.run(["pdffonts", str(pdf)], check=True, capture_output=True).stdout.decode("utf-8")
    names = []
    for line in out.splitlines()[2:]:
        fields = line.split()
        # name type [type] encoding emb sub uni object ID: "emb" is the fifth field from the end.
        if len(fields) >= 6 and fields[-5] == "yes":
            names.append(fields[0])
    return names


def compare_reports(expected, actual):
    names, problems = same_names(expected, actual, "*.pdf")
    for name in names:
        if not (actual / name).exists():
            continue
        before = len(problems)
        for side in (expected / name, actual / name):
            if not any(FONT in font for font in embedded_fonts(side)):
                problems.append("%s embeds no %s font" % (side, FONT))
        a, b = pages_of_words(expected / name), pages_of_words(actual / name)
        if not any(a):
            problems.append("%s has no text" % (expected / name))
        if len(a) != len(b):
            problems.append("%s: %d pages against %d" % (name, len(a), len(b)))
        for number, (pa, pb) in enumerate(zip(a, b), start=1):
            if pa != pb:
                first = next((i for i, (x, y) in enumerate(zip(pa, pb)) if x != y), min(len(pa), len(pb)))
                problems.append("%s page %d differs at word %d: %r against %r" % (
                    name, number, first, " ".join(pa[first:first + 6]), " ".join(pb[first:first + 6])))
                break
        if len(problems) == before:
            print("same pages and words, %s embedded: %s (%d pages)" % (FONT, name, len(a)))
    return problems


def differing_share(a, b):
    a, b = a.convert("RGB"), b.convert("RGB")
    differing = 0
    for pa, pb in zip(a.getdata(), b.getdata()):
        if max(abs(pa[0] - pb[0]), abs(pa[1] - pb[1]), abs(pa[2] - pb[2])) > CHANNEL_TOLERANCE:
            differing += 1
    return differing / (a.width * a.height)


def compare_pictures(expected, actual, max_share):
    from PIL import Image

    names, problems = same_names(expected, actual, "*.png")
    for name in names:
        if not (actual / name).exists():
            continue
        with Image.open(expected / name) as a, Image.open(actual / name) as b:
            if a.size != b.size:
                problems.append("%s: %dx%d against %dx%d" % (name, *a.size, *b.size))
                continue
            share = differing_share(a, b)
        if share > max_share:
            problems.append("%s: %.2f %% of the pixels differ (at most %.2f %%)" % (name, share * 100,
                                                                                   max_share * 100))
        else:
            print("%s: %.2f %% of the pixels differ" % (name, share * 100))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("kind", choices=["reports", "pictures"])
    parser.add_argument("expected", type=pathlib.Path)
    parser.add_argument("actual", type=pathlib.Path)
    parser.add_argument("--max-share", type=float, default=DEFAULT_MAX_SHARE)
    args = parser.parse_args()
    if args.kind == "reports":
        problems = compare_reports(args.expected, args.actual)
    else:
        problems = compare_pictures(args.expected, args.actual, args.max_share)
    for problem in problems:
        print("DIFFERS: " + problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
