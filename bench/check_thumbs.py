#!/usr/bin/python3
"""Counts blank and wrong-page thumbnails of one tool against a reference tool's.

    check_thumbs.py PAIRS REFERENCE_PAIRS
Each PAIRS file holds "row<TAB>path" lines. A thumbnail is blank when it is almost one flat
colour; it is of the wrong page when, among the reference tool's thumbnails, another row's is
closer to it than its own row's. Prints "blank wrong compared".
"""
import sys
from PIL import Image, ImageChops, ImageStat


def load(pairs_file):
    pictures = {}
    with open(pairs_file) as pairs:
        for line in pairs:
            row, _, path = line.rstrip("\n").partition("\t")
            try:
                pictures[row] = Image.open(path).convert("RGB").resize((40, 30), Image.BOX)
            except (OSError, ValueError):
                pass
    return pictures


def blank(picture):
    return max(ImageStat.Stat(picture).stddev) < 2.0


def distance(a, b):
    return sum(ImageStat.Stat(ImageChops.difference(a, b)).mean)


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
