#!/usr/bin/env python3
"""Times the page in headless Chromium on the 512-entry list, or a list of
as many such entries as --entries says: from opening the file to the table
shown, drawn anew after a list of one entry, and from a change kept in a
cell to the downloads made anew. The page measures both itself, with performance.now()
from the file chosen, or from the change kept, to the next frame drawn after
the last program's result is in place; the figures seen from outside, which
add selenium's round trips and polling, are printed beside them.
Asserts nothing: the figures are for reading.

usage: bench/page.py [PAGE_FOLDER] [TURNS] [--entries N], after cmake
--workflow --preset web; PAGE_FOLDER is build/web/page, TURNS 20 and N 512
unless given. On two cores as CI has them: taskset -c 0,1 python3
bench/page.py."""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
from page_driver import Page  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402


def measured(page, key, action):
    """Does `action`, then waits for the page's figure in data-KEY."""
    page.js(f"delete document.body.dataset.{key}")
    started = time.monotonic()
    action()
    page.wait(lambda: page.js(f"return document.body.dataset.{key} || ''") != "", "the figure")
    return float(page.js(f"return document.body.dataset.{key}")), (time.monotonic() - started) * 1000


def figures(name, page_ms, seen_ms):
    print(f"{name}: median {statistics.median(page_ms):.0f} ms as the page measures it "
          f"(least {min(page_ms):.0f}, most {max(page_ms):.0f}); "
          f"median {statistics.median(seen_ms):.0f} ms seen from outside")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder", nargs="?", default=os.path.join(HERE, "..", "build", "web", "page"))
    parser.add_argument("turns", nargs="?", type=int, default=20)
    parser.add_argument("--entries", type=int, default=512)
    options = parser.parse_args()
    folder, turns = options.folder, options.turns
    work = tempfile.mkdtemp()
    subprocess.run([sys.executable, os.path.join(HERE, "make_inputs.py"), work, "small",
                    str(options.entries)], check=True)
    with open(os.path.join(work, "small", "BBSLIST.DAT"), "rb") as f:
        listing = f.read()
    page = Page("file://" + os.path.abspath(os.path.join(folder, "index.html")), work)
    try:
        opened, opened_seen = [], []
        for turn in range(turns + 1):
            # A list of one entry between the turns, so that each turn draws
            # its table anew; a new name each time, since the file input tells
            # of a change only.
            page.open(f"one{turn}.dat", listing[:listing.index(b"Board Number 001")])
            ms, seen = measured(page, "ms", lambda: page.open(f"list{turn}.dat", listing, False))
            if turn == 0:
                print(f"the first open, the programs' WebAssembly compiled: {ms:.0f} ms")
                continue
            opened.append(ms)
            opened_seen.append(seen)
            page.idle()
        rows = len(page.cells())
        edited, edited_seen = [], []
        for turn in range(turns):
            cell = page.cell(turn % rows, 2)
            cell.click()
            page.js("arguments[0].textContent = ''", cell)
            cell.send_keys(f"Town {turn}")
            ms, seen = measured(page, "editMs", lambda: cell.send_keys(Keys.ENTER))
            edited.append(ms)
            edited_seen.append(seen)
            page.idle()
        print(f"{len(listing)} bytes, {rows} entries, {turns} turns")
        figures("open to table shown", opened, opened_seen)
        figures("change kept to downloads anew", edited, edited_seen)
    finally:
        page.driver.quit()


if __name__ == "__main__":
    main()
