#!/usr/bin/env python3
"""The page in a real browser: headless Chromium driven by selenium opens it
from file://, loads lists and record files, and compares what it shows and
what it saves with what the Linux programs make of the same input.

usage: test_page.py PAGE_FOLDER NATIVE_BUILD_FOLDER [--screenshot PNG]
"""
import argparse
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.join(HERE, "..", "..", "examples", "BBSLIST.DAT")


def group(*lines):
    return b"".join(line + b"\r\n" for line in lines) + b"\r\n" * (8 - len(lines))


class Native:
    """The Linux programs, run on the same input in a scratch folder."""

    def __init__(self, folder):
        self.folder = folder

    def run(self, program, args=(), stdin=b"", files=None):
        work = tempfile.mkdtemp()
        try:
            for name, data in (files or {}).items():
                with open(os.path.join(work, name), "wb") as f:
                    f.write(data)
            done = subprocess.run([os.path.join(self.folder, program)] + list(args), cwd=work,
                                  input=stdin, capture_output=True)
            made = {}
            for name in os.listdir(work):
                with open(os.path.join(work, name), "rb") as f:
                    made[name] = f.read()
            return done, made
        finally:
            shutil.rmtree(work)

    def convert(self, listing):
        done, made = self.run("bbslist", files={"BBSLIST.DAT": listing})
        return done.returncode, done.stdout, made.get("BBSLIST.INF")

    def entries(self, records):
        return json.loads(self.run("bbslist-dump", ["--format", "json", "-"], records)[0].stdout)

    def list_of(self, entries):
        return self.run("bbslist-import", ["--from", "json", "-"], json.dumps(entries).encode())[0].stdout


class Page:
    def __init__(self, url, downloads):
        options = webdriver.ChromeOptions()
        options.binary_location = shutil.which("chromium")
        for flag in ("--headless=new", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--window-size=1100,900",
                     f"--user-data-dir={tempfile.mkdtemp()}"):
            options.add_argument(flag)
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        self.driver = webdriver.Chrome(options=options)
        self.driver.set_script_timeout(30)
        self.driver.get(url)
        self.downloads = downloads
        self.wait(lambda: self.js("return document.body.dataset.ready") == "yes")

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait(self, condition, what="the page", limit=30):
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.05)
        raise AssertionError(f"waited in vain for {what}")

    def settle(self, before):
        self.wait(lambda: self.js("return document.body.dataset.done") != before, "a run")
        time.sleep(0.05)

    def done_mark(self):
        return self.js("return document.body.dataset.done")

    def open(self, name, data):
        path = os.path.join(self.downloads, name)
        with open(path, "wb") as f:
            f.write(data)
        before = self.done_mark()
        self.driver.find_element(By.CSS_SELECTOR, "input[type=file]").send_keys(path)
        self.settle(before)

    def cells(self):
        return self.js("""return [...document.querySelectorAll('#entries tbody tr')]
                          .map(tr => [...tr.cells].map(td => td.textContent))""")

    def output(self):
        return self.js("return document.getElementById('output').textContent")

    def download(self, name):
        """The bytes behind the download link for `name`, or None."""
        encoded = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const link = document.querySelector('a[download="' + arguments[0] + '"]');
            if (!link.href || !link.href.startsWith('blob:')) { done(null); return; }
            fetch(link.href).then(r => r.arrayBuffer()).then(b => {
              let s = ''; for (const x of new Uint8Array(b)) s += String.fromCharCode(x);
              done(btoa(s)); });""", name)
        return None if encoded is None else base64.b64decode(encoded)

    def click(self, element_id):
        before = self.done_mark()
        self.driver.find_element(By.ID, element_id).click()
        self.settle(before)


def expect(what, got, wanted):
    if got != wanted:
        raise AssertionError(f"{what}: got {got!r:.300}, wanted {wanted!r:.300}")


def shows_as_native(page, native, listing, what):
    """The table, the output and the three downloads, against native runs."""
    status, stdout, records = native.convert(listing)
    expect(f"{what}: output", page.output(), stdout.decode("cp437"))
    expect(f"{what}: status", page.js("return document.getElementById('status').textContent"),
           f"exit status {status}")
    expect(f"{what}: record file", page.download("BBSLIST.INF"), records)
    if records is None:
        return
    entries = native.entries(records)
    labels = ["name"] + [f"line{i}" for i in range(2, 9)]
    expect(f"{what}: table", page.cells(), [[e[label] for label in labels] for e in entries])
    expect(f"{what}: JSON", json.loads(page.download("BBSLIST.json")), entries)
    expect(f"{what}: list", page.download("BBSLIST.DAT"), native.list_of(entries))


def example_list(page, native):
    with open(EXAMPLE, "rb") as f:
        listing = f.read()
    page.open("BBSLIST.DAT", listing)
    shows_as_native(page, native, listing, "example")
    expect("example: nothing to report", page.js(
        "return document.querySelectorAll('#findings li[data-kind]').length"), 0)


FIXTURES = {
    "edge cases of the line rules": group(b"Tab\there", b"", b"\xc9\xcd\xbb box") +
                                    b"\x1aignored",
    "a cut field": group(b"Cornfield Exchange BBS", b"(319) 555-018812"),
    "a 513th entry": group(b"Full") * 513,
}


def fixtures(page, native):
    # Each under a name of its own: choosing the same file again changes
    # nothing in a file chooser.
    for i, (what, listing) in enumerate(FIXTURES.items()):
        page.open(f"list{i}.dat", listing)
        shows_as_native(page, native, listing, what)
    page.open("cut.dat", FIXTURES["a cut field"])
    cut = page.js("""return [...document.querySelectorAll('td[data-dropped]')]
                     .map(td => [td.dataset.entry, td.dataset.field, td.dataset.dropped,
                                 td.dataset.droppedText])""")
    expect("cut cells, with what is dropped", cut, [["0", "0", "2", "BS"], ["0", "1", "2", "12"]])
    page.open("short.dat", group(b"Alpha")[:-12])
    expect("an entry cut short by the end is marked", page.js(
        "return document.querySelector('#entries tbody tr').dataset.finding"), "short-entry")


def lf_and_utf8(page, native):
    typed = "Zürich BBS\n(044) 555-0123\nZürich\n\n9600\nDoors\nSysop\nFidoNet\n".encode()
    page.open("zurich.txt", typed)
    notice = page.js("return document.getElementById('notices').textContent")
    if "LF line ends" not in notice or "UTF-8" not in notice:
        raise AssertionError(f"no notice of LF ends and UTF-8: {notice!r}")
    page.click("repair")
    repaired = native.run("bbslist-import", ["-"], typed)[0].stdout
    shows_as_native(page, native, repaired, "repaired")
    expect("repaired: first name", page.cells()[0][0], "Zürich BBS")


def record_file(page, native):
    with open(EXAMPLE, "rb") as f:
        _, _, records = native.convert(f.read())
    page.open("records.bin", records)
    expect("told apart by what it holds", page.js("return document.getElementById('kind').value"),
           "inf")
    expect("record file: table", len(page.cells()), 5)
    expect("record file: the converter again", page.download("BBSLIST.INF"), records)


def editing(page, native):
    with open(EXAMPLE, "rb") as f:
        page.open("edit.dat", f.read())
    cell = page.driver.find_element(By.CSS_SELECTOR, "#entries tbody tr:nth-child(2) td:nth-child(1)")
    cell.click()
    page.js("arguments[0].textContent = ''", cell)
    before = page.done_mark()
    cell.send_keys("Kornfeld Börse")
    time.sleep(0.3)
    cell.send_keys(Keys.TAB)
    page.settle(before)
    expect("edited cell", page.cells()[1][0], "Kornfeld Börse")
    records = page.download("BBSLIST.INF")
    expect("the record file follows", records[512:512 + 15], b"\x0eKornfeld B\x94rse")
    expect("the list follows", page.download("BBSLIST.DAT").split(b"\r\n")[8], b"Kornfeld B\x94rse")
    page.click("add")
    expect("added", len(page.cells()), 6)
    expect("added empty, behind the selected one", page.cells()[2], [""] * 8)
    expect("the record file follows the added entry", page.download("BBSLIST.INF")[1024:1536],
           bytes(512))
    page.click("up")
    expect("moved up", [row[0] for row in page.cells()[:3]],
           ["The Lighthouse BBS", "", "Kornfeld Börse"])
    page.click("delete")
    expect("deleted", len(page.cells()), 5)
    expect("the record file follows the deletion", len(page.download("BBSLIST.INF")), 5 * 512)
    expect("the JSON follows", [e["name"] for e in json.loads(page.download("BBSLIST.json"))][:2],
           ["The Lighthouse BBS", "Kornfeld Börse"])
    page.click("undo")
    expect("undone", len(page.cells()), 6)
    # Refused at once: a character without a code page 437 form.
    cell = page.driver.find_element(By.CSS_SELECTOR, "#entries tbody tr:nth-child(1) td:nth-child(2)")
    cell.click()
    cell.send_keys("€")
    page.wait(lambda: "€" not in cell.get_attribute("textContent"), "the refusal")
    message = page.js("return document.getElementById('message').textContent")
    if "Refused" not in message or "code page 437" not in message:
        raise AssertionError(f"no message for the refused character: {message!r}")
    # Marked as it is typed: longer than the field.
    cell.send_keys("123")
    page.wait(lambda: page.js("return arguments[0].hasAttribute('data-over')", cell), "the mark")


def no_network(page, native):
    urls = page.js("return performance.getEntriesByType('resource').map(e => e.name)")
    outside = [u for u in urls if not u.startswith(("file:", "blob:", "data:"))]
    expect("requests beyond the page's own files", outside, [])


def speed(page, native):
    listing = b"".join(group(b"Board %03d" % i, b"(555) 010-%04d" % i) for i in range(512))
    started = time.monotonic()
    page.open("big.dat", listing)
    took = time.monotonic() - started
    expect("512 entries", len(page.cells()), 512)
    print(f"     a 512-entry list opened and converted in {took:.2f} s "
          f"({page.js('return document.body.dataset.ms')} ms in the page)")
    if took > 2:
        raise AssertionError(f"a 512-entry list took {took:.2f} s")


CASES = [example_list, fixtures, lf_and_utf8, record_file, editing, no_network, speed]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("native")
    parser.add_argument("--screenshot")
    options = parser.parse_args()
    url = "file://" + os.path.abspath(os.path.join(options.page, "index.html"))
    native = Native(os.path.abspath(options.native))
    downloads = tempfile.mkdtemp()
    page = Page(url, downloads)
    passed = failed = 0
    try:
        for case in CASES:
            try:
                case(page, native)
                passed += 1
                print(f"ok   {case.__name__}")
            except Exception as failure:  # a case that fails must not stop the rest
                failed += 1
                print(f"FAIL {case.__name__}: {failure}")
        if options.screenshot:
            with open(EXAMPLE, "rb") as f:
                listing = f.read().rstrip(b"\x1a")
            page.open("shown.dat", listing + group(b"Z\x81rich Bulletin Board", b"(044) 555-0123"))
            page.driver.set_window_size(1100, 1400)
            page.driver.save_screenshot(options.screenshot)
    finally:
        page.driver.quit()
        shutil.rmtree(downloads, ignore_errors=True)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
