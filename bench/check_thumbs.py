#!/usr/bin/python3
"""Counts blank and wrong-page thumbnails of one tool against a reference tool's.

    check_thumbs.py PAIRS REFERENCE_PAIRS
    check_thumbs.py --settled [--band FRACTION] PAIRS REFERENCE_PAIRS [ROWS_OUT]
Each PAIRS file holds "row<TAB>path" lines. A thumbnail is blank when it is almost one flat
colour; it is of the wrong page when, among the reference tool's thumbnails, another row's is
closer to it than its own row's. Prints "blank wrong compared".
With --settled the reference is a capture of the same pages taken 10 s later, and a thumbnail
is settled when it equals its own row's reference within SETTLED_TOLERANCE (the same distance:
the same page by the same engine differs by under 0.2, by the other engine by 1 to 3, a page
missing its late area by 60 or more); it prints "blank wrong compared settled" and, if
ROWS_OUT is given, writes "row distance verdict" lines.
--band compares only the top FRACTION of the pictures for the wrong-page check: on pages whose
late content differs in size from page to page, a capture taken early is told from another
page by the part that every state of the page shares.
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


def pixel_distance(a, b):
    return sum(ImageStat.Stat(ImageChops.difference(a, b)).mean)


def distance(a, b):
    return pixel_distance(a[1], b[1])


def closer_exists(picture, own, references):
    """Whether any reference is closer to picture than own. The distance of the mean colours
    is a lower bound of the distance, so most references are ruled out without comparing
    pixels."""
    means = ImageStat.Stat(picture).mean
    for other, other_means in references:
        if (sum(abs(a - b) for a, b in zip(means, other_means)) < own
                and pixel_distance(picture, other) < own):
            return True
    return False


def top(pictures, fraction):
    """The top fraction of a row's shrunk thumbnail."""
    small = pictures[1]
    return small.crop((0, 0, small.width, max(1, round(small.height * fraction))))


SETTLED_TOLERANCE = 6.0


def main():
    arguments = sys.argv[1:]
    settled_check = arguments[:1] == ["--settled"]
    if settled_check:
        arguments = arguments[1:]
    band = 1.0
    if arguments[:1] == ["--band"]:
        band = float(arguments[1])
        arguments = arguments[2:]
    tool = load(arguments[0])
    reference = load(arguments[1]) if len(arguments) > 1 else {}
    blanks = sum(1 for picture in tool.values() if blank(picture))
    wrong = compared = settled = 0
    verdicts = []
    bands = {}
    for key, other in reference.items():
        part = top(other, band)
        bands[key] = (part, ImageStat.Stat(part).mean)
    for row, picture in sorted(tool.items(), key=lambda item: int(item[0])):
        if row not in reference:
            verdicts.append(f"{row} - no-reference")
            continue
        own = distance(picture, reference[row])
        if settled_check and own <= SETTLED_TOLERANCE:
            settled += 1
            verdicts.append(f"{row} {own:.2f} settled")
            continue
        if blank(picture):
            verdicts.append(f"{row} {own:.2f} blank")
            continue
        compared += 1
        part = top(picture, band)
        own_part = pixel_distance(part, bands[row][0])
        if closer_exists(part, own_part, (bands[key] for key in bands if key != row)):
            wrong += 1
            verdicts.append(f"{row} {own:.2f} wrong")
        else:
            verdicts.append(f"{row} {own:.2f} not-settled")
    if settled_check:
        print(blanks, wrong, compared + settled, settled)
        if len(arguments) > 2:
            with open(arguments[2], "w") as out:
                out.write("\n".join(verdicts) + "\n")
    else:
        print(blanks, wrong, compared)


main()
