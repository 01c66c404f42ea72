"""What the page's tests and its benchmark share: the Linux programs run on
the same input, and the page in headless Chromium driven by selenium."""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.common.by import By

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

    def edited(self, listing, edits):
        """The list that bbslist-import --edits makes of `listing`."""
        done, _ = self.run("bbslist-import", ["--edits", "edits.json", "BBSLIST.DAT"],
                           files={"BBSLIST.DAT": listing,
                                  "edits.json": json.dumps(edits).encode()})
        return done.stdout

    def entries_of(self, listing):
        """The entries the converter makes of `listing`, as the dump's JSON."""
        return self.entries(self.convert(listing)[2])

    def list_of(self, entries):
        return self.run("bbslist-import", ["--from", "json", "-"], json.dumps(entries).encode())[0].stdout


class Page:
    def __init__(self, url, downloads, width=1100, height=900):
        options = webdriver.ChromeOptions()
        options.binary_location = shutil.which("chromium")
        for flag in ("--headless=new", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", f"--window-size={width},{height}",
                     f"--user-data-dir={tempfile.mkdtemp()}"):
            options.add_argument(flag)
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        self.driver = webdriver.Chrome(options=options)
        self.driver.set_script_timeout(30)
        self.driver.get(url)
        self.downloads = downloads
        self.wait(lambda: self.js("return document.body.dataset.ready") == "yes")

    def reload(self):
        """The page anew, holding nothing: what the cases before left in it,
        in Undo too, is gone."""
        self.driver.refresh()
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

    def settle(self, before, what="a run"):
        self.wait(lambda: self.js("return document.body.dataset.done") != before, what)
        self.idle()

    def idle(self):
        """Waits until the page has taken every step of the user's and has no
        program left to run."""
        self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "window.bbslistApp.test.settled().then(() => done(true));")
        self.wait(lambda: self.js("return document.body.dataset.pending || '0'") == "0",
                  "the work")
        time.sleep(0.05)

    def done_mark(self):
        return self.js("return document.body.dataset.done")

    def open(self, name, data, settle=True):
        path = os.path.join(self.downloads, name)
        with open(path, "wb") as f:
            f.write(data)
        before = self.done_mark()
        self.driver.find_element(By.CSS_SELECTOR, "input[type=file]").send_keys(path)
        if settle:
            self.settle(before)

    def drop(self, name, data, on="body", settle=True):
        """Drops a file of `data` on the element `on`, as a drag from the
        desktop does: a drop event whose DataTransfer holds the file."""
        before = self.done_mark()
        self.js("""
            const [name, bytes, selector] = arguments;
            const data = new Uint8Array(bytes.length);
            for (let i = 0; i < bytes.length; ++i) data[i] = bytes.charCodeAt(i);
            const transfer = new DataTransfer();
            transfer.items.add(new File([data], name));
            const target = document.querySelector(selector);
            target.dispatchEvent(new DragEvent("dragover", {bubbles: true, cancelable: true,
                                                             dataTransfer: transfer}));
            target.dispatchEvent(new DragEvent("drop", {bubbles: true, cancelable: true,
                                                         dataTransfer: transfer}));""",
                name, data.decode("latin-1"), on)
        if settle:
            self.settle(before)

    def cell(self, entry, field):
        """The cell of `field` (from 0) of entry `entry` (from 0), scrolled
        into sight: the table draws only the rows in sight."""
        self.js("window.bbslistApp.test.reveal(arguments[0])", entry)
        return self.driver.find_element(
            By.CSS_SELECTOR, f'#entries td[data-entry="{entry}"][data-field="{field}"]')

    def text(self, element_id):
        return self.js("return document.getElementById(arguments[0]).textContent", element_id)

    def cells(self):
        """The texts of every row the table shows; each row it has drawn must
        show the same."""
        shown = self.js("return window.bbslistApp.test.rows()")
        expect("rows drawn as the table shows them", shown["wrong"], [])
        return shown["rows"]

    def output(self):
        return self.js("return document.getElementById('output').textContent")

    def download(self, name):
        """The bytes that a save of `name` gives, once every step is taken,
        or None when there is none to save."""
        encoded = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            window.bbslistApp.test.saved(arguments[0]).then(bytes => {
              if (bytes === null) { done(null); return; }
              let s = ''; for (const x of bytes) s += String.fromCharCode(x);
              done(btoa(s)); });""", name)
        return None if encoded is None else base64.b64decode(encoded)

    def link(self, name):
        """The bytes behind the download link for `name` as it stands, or None."""
        encoded = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const link = document.querySelector('a[download="' + arguments[0] + '"]');
            if (!link || !link.href || !link.href.startsWith('blob:')) { done(null); return; }
            fetch(link.href).then(r => r.arrayBuffer()).then(b => {
              let s = ''; for (const x of new Uint8Array(b)) s += String.fromCharCode(x);
              done(btoa(s)); });""", name)
        return None if encoded is None else base64.b64decode(encoded)

    def click(self, element_id):
        """Clicks a button and waits for the work it queued. Each button
        queues its work as it is clicked, so the work is under way when the
        click returns; a repair that fails shows its errors and nothing else."""
        self.driver.find_element(By.ID, element_id).click()
        self.idle()


def expect(what, got, wanted):
    if got != wanted:
        raise AssertionError(f"{what}: got {got!r:.300}, wanted {wanted!r:.300}")



