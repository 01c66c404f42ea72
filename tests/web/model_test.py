#!/usr/bin/env python3
"""The page against a model of the user's work: random sequences of what a
user does (type, move, Enter, Escape, cut, add, delete, move an entry,
undo, save, open, drop), each with a gap of 0 to 50 ms before it, some while
the page's run queue is held so that a change is still on its way when the
next action comes, on the example list, a list of 512 entries and a list of
overlong lines, code page 437 bytes and text behind the end mark.

The model is this test's own: each change a user makes, in the order made,
applied by the Linux bbslist-import --edits to the list as it then stood,
a change the import refuses left out, an open a new list, an undo the list
before the last change. After each sequence the page's saved list and
record file must be the model's list and what the Linux bbslist makes of
it, and each save made on the way the model's list at that moment; the
table must show the entries of that record file.

usage: model_test.py PAGE_FOLDER NATIVE_BUILD_FOLDER [--seed N] [--sequences N]
                     [--actions N]
"""
import argparse
import json
import os
import random
import shutil
import sys
import tempfile
import time

from page_driver import Native, Page, expect, group

HERE = os.path.dirname(os.path.abspath(__file__))
LABELS = ["name"] + [f"line{i}" for i in range(2, 9)]


def fixtures():
    with open(os.path.join(HERE, "..", "..", "examples", "BBSLIST.DAT"), "rb") as f:
        example = f.read()
    many = b"".join(group(b"Board %03d" % i, b"(555) 010-%04d" % i, b"Town %d" % i, b"",
                          b"2400") for i in range(1, 513))
    odd = (group(b"Overlong Board Name That Goes On And On", b"(319) 555-018812",
                 b"\xc9\xcd\xbb Z\x81rich \xcd\xbc") +
           group(b"Caf\x82 \x84\x94\x81", b"", b"Tab\there") + b"\x1aafter the end mark\r\n")
    return {"example.dat": example, "many.dat": many, "odd.dat": odd}


# What the page does, one action a script, each returning what it saw: the
# cell a key went into and its text before the key that leaves it, so that
# the model takes the change the table shows.
ACT = """
const [action, a, b] = arguments;
const app = window.bbslistApp;
const table = document.getElementById('entries');
const count = app.grid.count();
const waiting = table.classList.contains('waiting');
// The table draws the rows in sight: a cell is brought into sight first.
const cell = (e, f) => {
  if (e >= count) return null;
  app.test.reveal(e);
  return table.querySelector(`td[data-entry="${e}"][data-field="${f}"]`);
};
const active = document.activeElement && document.activeElement.closest &&
               document.activeElement.closest('td[data-field]');
// The cell the toolbar acts on, focused or not: the one of the grid's Tab
// stop, in the row shown as selected.
const chosen = table.querySelector('td[tabindex="0"]');
const seen = {waiting, rows: count,
              at: active ? [Number(active.dataset.entry), Number(active.dataset.field)] : null,
              chosen: chosen ? [Number(chosen.dataset.entry), Number(chosen.dataset.field)] : null,
              text: active ? active.textContent : null};
const key = (name, ctrl) => active && active.dispatchEvent(new KeyboardEvent('keydown',
  {key: name, ctrlKey: Boolean(ctrl), bubbles: true, cancelable: true}));
switch (action) {
  case 'type': {
    const td = cell(a, b[0]);
    if (!td) return {...seen, typed: null};
    td.focus();
    const before = td.textContent;
    document.execCommand('insertText', false, b[1]);
    return {...seen, before, typed: td.textContent !== before ? [a, b[0], td.textContent] : null};
  }
  case 'key': key(a, b); return seen;
  case 'button': {
    const button = document.getElementById(a);
    const enabled = !button.disabled;
    if (enabled) button.click();
    return {...seen, enabled};
  }
  case 'save': document.getElementById('save-dat').click(); return seen;
  case 'leave': if (active) active.blur(); return seen;
  case 'hold': app.test.hold(); return seen;
  case 'release': app.test.release(); return seen;
}
return seen;
"""


class Model:
    """The user's work as this test sees it, kept by the Linux programs."""

    def __init__(self, native):
        self.native = native
        self.list = None
        self.undo = []
        # [entry, field, text, base]: the cell with the focus typed into, its
        # text, and its text when it was entered, as the page compares them
        self.typed = None
        self.saves = []    # the model's list at each save

    def edit(self, edit):
        done, _ = self.native.run("bbslist-import", ["--edits", "edits.json", "BBSLIST.DAT"],
                                  files={"BBSLIST.DAT": self.list,
                                         "edits.json": json.dumps([edit]).encode()})
        if done.returncode == 0:
            self.undo.append(self.list)
            self.list = done.stdout

    def full(self):
        """Whether the list holds as many entries as the converter reads."""
        return b"Too many" in self.native.convert(self.list + b"\r\n" * 8)[1]

    def commit(self):
        """The cell with the focus is left: what it shows becomes a change."""
        if self.typed is not None:
            entry, field, text, base = self.typed
            if text != base:
                self.edit({"op": "set", "entry": entry + 1, "field": LABELS[field],
                           "text": text, "keep-tail": True})
        self.typed = None

    def open(self, listing):
        self.commit()
        if self.list is not None:
            self.undo.append(self.list)
        self.list = listing
        self.typed = None

    def take_back(self):
        self.commit()
        if self.undo:
            self.list = self.undo.pop()


def same_bytes(what, got, wanted):
    """Fails with the place where two lists first differ."""
    if got == wanted:
        return
    if got is None or wanted is None:
        raise AssertionError(f"{what}: got {got!r:.80}, wanted {wanted!r:.80}")
    at = next((i for i, (a, b) in enumerate(zip(got, wanted)) if a != b), min(len(got), len(wanted)))
    start = max(0, at - 40)
    raise AssertionError(f"{what}: first differs at byte {at} of {len(got)} (wanted "
                         f"{len(wanted)}): got {got[start:at + 40]!r}, wanted "
                         f"{wanted[start:at + 40]!r}")


def words(rng):
    return rng.choice(["x", " BBS", "1", "Caf\u00e9", "\u00c9t\u00e9", "\u2302", " 2400",
                       "\u20ac", "S\u00e3o"])


def run_sequence(page, native, model, rng, lists, actions):
    """One sequence: a list opened, then `actions` actions; returns what
    went wrong, or None."""
    model.saves = []
    page.js("window.saves = []; window.bbslistApp.onSave = (n, b) => "
            "{ if (n === 'BBSLIST.DAT') saves.push(Array.from(b)); };")
    held = False
    log = []

    def sync(seen):
        """`seen` is what the table showed right before an action, in the
        same script: the text of the cell typed into is the text the page
        keeps of it, which a refused character may have left."""
        if model.typed is not None and seen["at"] == model.typed[:2]:
            model.typed[2] = seen["text"]
        return seen

    def act(*args):
        return sync(page.js(ACT, *args))

    def opened(kind, name):
        act("leave", 0, 0)
        model.commit()
        before = page.js("return document.body.dataset.opens || '0'")
        if kind == "open":
            page.open(name, lists[name], settle=False)
        else:
            page.drop(name, lists[name], settle=False)
        # The page reads the file before the open is a step: the actions
        # after this one come after it.
        page.wait(lambda: page.js("return document.body.dataset.opens || '0'") != before,
                  "the open")
        model.open(lists[name])

    name = rng.choice(sorted(lists))
    opened("open", name)
    log.append(f"open {name}")
    for _ in range(actions):
        time.sleep(rng.uniform(0, 0.05))
        kind = rng.choices(["type", "move", "enter", "escape", "cut", "add", "delete", "up",
                            "down", "undo", "save", "open", "drop", "hold"],
                           [30, 10, 10, 3, 3, 4, 4, 2, 2, 5, 4, 2, 2, 8])[0]
        log.append(kind)
        if kind == "type":
            seen = page.js(ACT, "none", 0, 0)
            if seen["waiting"] or seen["rows"] == 0:
                continue
            entry = rng.randrange(min(seen["rows"], 40)) if rng.random() < 0.8 else \
                rng.randrange(seen["rows"])
            field = rng.randrange(8)
            text = words(rng)
            seen = act("type", entry, [field, text])
            same = seen["at"] == [entry, field]
            if not same:
                model.commit()
            log[-1] += f" {entry}:{field} {text!r}"
            if seen["typed"] is not None:
                base = model.typed[3] if same and model.typed is not None else seen["before"]
                model.typed = seen["typed"] + [base]
        elif kind in ("move", "enter", "escape"):
            key = {"move": rng.choice(["ArrowDown", "ArrowUp", "Home", "End", "PageDown"]),
                   "enter": "Enter", "escape": "Escape"}[kind]
            ctrl = rng.random() < 0.2
            before = act("key", key, ctrl)
            after = page.js(ACT, "none", 0, 0)
            log[-1] += f" {key}" + (" ctrl" if ctrl else "")
            if before["at"] is None:
                continue
            if kind == "escape":
                model.typed = None
            elif kind == "enter" or after["at"] != before["at"]:
                model.commit()
        elif kind in ("cut", "add", "delete", "up", "down"):
            if kind == "add" and model.full():
                # An entry added to a full list shows until the import
                # refuses it, which this model cannot time: the page's own
                # test adds to a full list.
                continue
            seen = act("button", kind, 0)
            log[-1] += f" at {seen['chosen']} of {seen['rows']}" + (" waiting" if seen["waiting"] else "")
            if not seen["enabled"]:
                continue
            model.commit()
            if seen["waiting"]:
                continue
            rows = seen["rows"]
            e = seen["chosen"][0] if seen["chosen"] else 0
            if kind == "cut" and seen["chosen"]:
                model.edit({"op": "cut", "entry": e + 1, "field": LABELS[seen["chosen"][1]]})
            elif kind == "add":
                model.edit({"op": "insert", "entry": min(e + 2, rows + 1)})
            elif kind == "delete" and rows > 0:
                model.edit({"op": "delete", "entry": e + 1})
            elif kind == "up" and e > 0:
                model.edit({"op": "move", "entry": e + 1, "to": e})
            elif kind == "down" and e + 1 < rows:
                model.edit({"op": "move", "entry": e + 1, "to": e + 2})
        elif kind == "undo":
            act("button", "undo", 0)
            model.take_back()
        elif kind == "save":
            act("save", 0, 0)
            model.commit()
            model.saves.append(model.list)
        elif kind in ("open", "drop"):
            other = rng.choice(sorted(lists))
            log[-1] += f" {other}"
            opened(kind, other)
        elif kind == "hold":
            page.js(ACT, "release" if held else "hold", 0, 0)
            held = not held
    if held:
        page.js(ACT, "release", 0, 0)
    act("leave", 0, 0)
    model.commit()
    page.idle()
    wanted_records = native.convert(model.list)[2]
    try:
        same_bytes("the list saved", page.download("BBSLIST.DAT"), model.list)
        same_bytes("the record file", page.download("BBSLIST.INF"), wanted_records)
        page.wait(lambda: page.js("return saves.length") == len(model.saves), "the saves")
        for i, wanted in enumerate(model.saves):
            same_bytes(f"save {i + 1}", bytes(page.js(f"return saves[{i}]")), wanted)
        entries = native.entries(wanted_records)
        expect("the table", page.cells(), [[e[label] for label in LABELS] for e in entries])
    except AssertionError as failure:
        return f"{failure}\n  actions: {'; '.join(log)}"
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("native")
    parser.add_argument("--seed", type=int, default=26)
    parser.add_argument("--sequences", type=int, default=30)
    parser.add_argument("--actions", type=int, default=25)
    options = parser.parse_args()
    url = "file://" + os.path.abspath(os.path.join(options.page, "index.html"))
    native = Native(os.path.abspath(options.native))
    downloads = tempfile.mkdtemp()
    page = Page(url, downloads)
    rng = random.Random(options.seed)
    lists = fixtures()
    model = Model(native)
    failed = 0
    try:
        for number in range(1, options.sequences + 1):
            problem = run_sequence(page, native, model, rng, lists, options.actions)
            if problem:
                failed += 1
                print(f"FAIL sequence {number}: {problem}")
    finally:
        page.driver.quit()
        shutil.rmtree(downloads, ignore_errors=True)
    print(f"model: {options.sequences} sequences of {options.actions} actions, seed "
          f"{options.seed}: {options.sequences - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
