#!/usr/bin/python3
"""Counts blank and wrong-page thumbnails of one tool against a reference tool's.

    check_thumbs.py PAIRS REFERENCE_PAIRS
Each PAIRS file holds "row<TAB>path" lines. A thumbnail is blank when it is almost one flat
colour; it is of the wrong page when, among the reference tool's thumbnails, another row's is
closer to it than its own row's. Prints "blank wrong compared".
"""
import os
import re
import sys
from PIL import Image, ImageChops, ImageStat

# The blank rule is lumivane-batch's own (its reports' "blank" field): read its threshold there.
RULE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "lumivane-batch",
                    "ThumbnailPrint.h")
with open(RULE) as rule:
    BLANK_DEVIATION = float(re.search(r"blankDeviation = ([0-9.]+);", rule.read()).group(1))


def load(pairs_file):
    """Each row's thumbnail as read, and shrunk to 40x30 for comparing."""
    pictures = {}
    with open(pairs_file) as pairs:
        for line in pairs:
            row, _, path = line.rstrip("\n").partition("\t")
            try:
                picture = Image.open(path).convert("RGB")
                pictures[row] = (picture, picture.resize((40, 30), Image.BOX))
            except (OSError, ValueError):
                pass
    return pictures


def blank(pictures):
    """Every colour channel's standard deviation over all pixels below the threshold."""
    return max(ImageStat.Stat(pictures[0]).stddev) < BLANK_DEVIATION


def distance(a, b):
    return sum(ImageStat.Stat(ImageChops.difference(a[1], b[1])).mean)


def main():
    tool = load(sys.argv[1])
    reference = load(sys.argv[2]) if len(sys.argv) > 2 else {}
    blanks = sum(1 for picture in tool.values() if blank(picture))
    wrong = compared = 0
    for row, picture in tool.items():
        if row not in reference or blank(picture):
            continue
        compared += 1
        own = distance(picture, reference[row])
        if any(distance(picture, other) < own for key, other in reference.items() if key != row):
            wrong += 1
    print(blanks, wrong, compared)


main()
