#!/usr/bin/env python3
"""Lists the product source files a build compiles against Qt, for the Qt-side gates.

qt-sources.py BUILD_DIR FOLDER_REGEX
prints their absolute paths, one a line; generated files and tests are left out.
"""
import json
import os
import re
import shlex
import sys


def main():
    build, folders = sys.argv[1], sys.argv[2]
    source_dir = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    product = re.compile(f"^{re.escape(source_dir)}/({folders})/")
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        commands = json.load(f)
    for entry in commands:
        if product.match(entry["file"]) and "-DQT_CORE_LIB" in shlex.split(entry["command"]):
            print(entry["file"])


main()
