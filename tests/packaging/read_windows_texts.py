#!/usr/bin/env python3
"""Reads the Windows zip's README.txt and manual pages as a user would:
the commands name this version's zip, no placeholder of the build is left,
the manual pages leave out what only Unix has (or name it as Unix's), and
the converter's page lists every status README.txt does.

usage: read_windows_texts.py FOLDER VERSION
"""
import glob
import os
import re
import sys

# What only Unix has; the pages for Windows leave it out.
UNIX_ONLY = ("symbolic link", "/tmp", "fs.protected_symlinks", "/dev/stdout", "/dev/stderr",
             "/dev/fd", "FIFO", "socket", "SIGINT", "SIGTERM", "SIGHUP", "sticky folder")


def main():
    folder, version = sys.argv[1], sys.argv[2]
    failures = []
    texts = {os.path.basename(path): open(path, encoding="utf-8").read()
             for path in glob.glob(os.path.join(folder, "*.txt")) +
             glob.glob(os.path.join(folder, "*.html"))}
    readme = texts["README.txt"]
    if f"certutil -hashfile bbslist-{version}-win64.zip SHA256" not in readme:
        failures.append("README.txt: the check of the download names another zip")
    for name, text in texts.items():
        if left := re.findall(r"@[A-Z_]+@", text):
            failures.append(f"{name}: a placeholder of the build is left: {left[0]}")
    pages = {name: text for name, text in texts.items() if name.startswith("bbslist")}
    if len(pages) != 8:
        failures.append(f"the manual pages as text and HTML: {sorted(pages)}")
    for name, text in pages.items():
        flat = " ".join(text.split())
        for words in UNIX_ONLY:
            if words.lower() in flat.lower():
                failures.append(f"{name}: {words!r}, which only Unix has")
        for at in re.finditer("Ctrl-D", flat):
            if "Unix" not in flat[at.end():at.end() + 12]:
                failures.append(f"{name}: Ctrl-D, not named as Unix's")
    # Each status of README.txt's table is in the converter's page.
    table = readme.split("ERRORLEVEL tells how a run ended:")[1].split("A failed run")[0]
    statuses = re.findall(r"^\s+(\d+)\s", table, re.M)
    page = " ".join(pages.get("bbslist.txt", "").split("EXIT STATUS")[-1].split())
    for status in statuses:
        if not re.search(rf"(^|\D){status}(\D|$)", page):
            failures.append(f"bbslist.txt: no status {status}, which README.txt lists")
    for failure in failures:
        print(failure)
    return 1 if failures or not statuses else 0


if __name__ == "__main__":
    sys.exit(main())
