#!/usr/bin/env python3
"""Every option that a companion's --help names is in its manual page and
in the README: a new option cannot be left undocumented.

usage: check_options_documented.py PROJECT_ROOT DUMP CHECK IMPORT"""
import os
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--[a-z][a-z0-9-]*|-[a-zA-Z])(?![\w-])")


def main():
    root = sys.argv[1]
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    failed = 0
    for program in sys.argv[2:]:
        name = os.path.basename(program).removesuffix(".exe")
        shown = subprocess.run([program, "--help"], capture_output=True, text=True,
                               check=True).stdout
        with open(os.path.join(root, "man", name + ".1"), encoding="utf-8") as f:
            page = f.read().replace("\\-", "-").replace("\\fB", "").replace("\\fR", "")
        for option in sorted(set(OPTION.findall(shown))):
            for where, text in (("manual page", page), ("README", readme)):
                if not re.search(r"(?<![\w-])" + re.escape(option) + r"(?![\w-])", text):
                    print(f"FAIL {name} {option}: not in the {where}")
                    failed = 1
            print(f"ok   {name} {option}")
    return failed


if __name__ == "__main__":
    sys.exit(main())
