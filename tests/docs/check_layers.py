#!/usr/bin/env python3
"""The folders are layers: each source includes only from its own folder
and the folders below it. Prints every include arrow between folders, with
how many includes make it, and fails on any arrow that the layers do not
allow.

usage: check_layers.py PROJECT_ROOT"""
import collections
import os
import re
import sys

# What each folder may include besides itself, from the bottom up.
MAY_INCLUDE = {
    "platform": set(),
    "common": {"platform"},
    "list": {"platform"},
    "convert": {"list", "common", "platform"},
    "charset": {"common"},
    "companions": {"charset", "list", "common", "platform"},
    "app": {"companions", "convert", "charset", "list", "common", "platform"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.M)


def main():
    root = sys.argv[1]
    arrows = collections.Counter()
    wrong = []
    for folder in MAY_INCLUDE:
        for top, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(top, name)
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                for target in INCLUDE.findall(text):
                    if target == folder:
                        continue
                    arrows[folder, target] += 1
                    if target not in MAY_INCLUDE[folder]:
                        wrong.append(f"{os.path.relpath(path, root)} includes from {target}/")
    for (source, target), count in sorted(arrows.items()):
        print(f"{source} -> {target}: {count}")
    for line in wrong:
        print("not allowed:", line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
