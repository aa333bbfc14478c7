#!/usr/bin/env python3
"""Lists what a build compiles against Qt in the product folders, for the Qt-side gates.

qt-sources.py BUILD_DIR FOLDER_REGEX [--objects]
prints the source files (absolute), or with --objects the object files as the build names
them; generated files and tests are left out.
"""
import json
import os
import re
import shlex
import sys


def main():
    build, folders = sys.argv[1], sys.argv[2]
    objects = "--objects" in sys.argv[3:]
    source_dir = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    product = re.compile(f"^{re.escape(source_dir)}/({folders})/")
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        commands = json.load(f)
    for entry in commands:
        words = shlex.split(entry["command"])
        if "-DQT_CORE_LIB" not in words or not product.match(entry["file"]):
            continue
        print(words[words.index("-o") + 1] if objects else entry["file"])


main()
