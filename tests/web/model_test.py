#!/usr/bin/env python3
"""The page against a model of the user's work: random sequences of what a
user does (type, type over a cell's text, move, Enter, Escape, cut, add,
delete, move an entry, undo, save, open, drop, another reading of the file,
a repair, a burst of keys with a refused character and Enter inside, a
paste with line breaks),
each with a gap of 0 to 50 ms before it, some while the page's run queue is
held so that a change is still on its way when the next action comes, and
races: keys typed while an open, a drop, an Undo, a repair or another
reading is on its way. They run on the example list, a list of 512 entries,
a list of overlong lines, code page 437 bytes and text behind the end mark,
a list with LF line ends, which the page offers to repair, and one of 1,100
entries, which the page shows and saves in parts. With
--slow, Chromium's processor is slowed six times, as on a phone or an old
laptop.

The model is this test's own: each change a user makes, in the order made,
applied by the Linux bbslist-import --edits to the list as it then stood,
a change the import refuses left out, a character it refuses taken out
alone, a text shorter than its field on an overlong line made the field
exactly (by the line rules, which the model applies itself); an open a new
list, an undo the list before the last change. A key typed while the table
waited for the programs goes into its cell when that cell still holds what
it held when the typing began, and is otherwise said as not kept. After
each action a close of the tab must ask whenever the model holds work that
no download has (and may ask besides only while a step is on its way).
After each sequence the page's saved list and record file must be the
model's list and what the Linux bbslist makes of it, each save made on the
way the model's list at that moment, the texts the page said it could not
keep the model's, and the table the entries of that record file, or the
parts those that bbslist-import --split makes of the model's list.

usage: model_test.py PAGE_FOLDER NATIVE_BUILD_FOLDER [--seed N] [--sequences N]
                     [--actions N] [--slow]
"""
import argparse
import collections
import json
import os
import random
import re
import shutil
import sys
import tempfile
import time
import unicodedata

from page_driver import Native, Page, expect, group

HERE = os.path.dirname(os.path.abspath(__file__))
LABELS = ["name"] + [f"line{i}" for i in range(2, 9)]
CAPACITIES = (20, 14, 20, 14, 7, 80, 80, 80)
LINE_BREAK = re.compile(r"\r\n|[\r\n\u2028\u2029]")


def fixtures():
    with open(os.path.join(HERE, "..", "..", "examples", "BBSLIST.DAT"), "rb") as f:
        example = f.read()
    many = b"".join(group(b"Board %03d" % i, b"(555) 010-%04d" % i, b"Town %d" % i, b"",
                          b"2400") for i in range(1, 513))
    odd = (group(b"Overlong Board Name That Goes On And On", b"(319) 555-018812",
                 b"\xc9\xcd\xbb Z\x81rich \xcd\xbc", b"D" * 30) +
           group(b"Caf\x82 \x84\x94\x81", b"", b"Tab\there", b"", b"14400 bps") +
           b"\x1aafter the end mark\r\n")
    lf = b"".join(b"\n".join([b"Board %d" % i, b"(555) 010-000%d" % i, b"Town", b"", b"2400",
                              b"Sysop", b"1:105/1", b"24 hours"]) + b"\n" for i in range(3))
    # More entries than the converter reads, which the page shows in parts.
    long = b"".join(group(b"Long %04d" % i, b"(555) 020-%04d" % i, b"Far") for i in range(1, 1101))
    return {"example.dat": example, "many.dat": many, "odd.dat": odd, "lf.dat": lf,
            "long.dat": long}


def lines_of(listing):
    """The lines of a list as the converter reads them: each ends at a CR,
    an LF right behind it belonging to the line end; the first Ctrl-Z ends
    the list."""
    text = listing.split(b"\x1a")[0]
    lines = []
    while text:
        at = text.find(b"\r")
        if at < 0:
            lines.append(text)
            break
        lines.append(text[:at])
        text = text[at + 2:] if text[at + 1:at + 2] == b"\n" else text[at + 1:]
    return lines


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
              text: active ? active.textContent : null,
              // The cells drawn that hold a line longer than their field.
              dropped: [...table.querySelectorAll('td[data-dropped]')].slice(0, 20)
                .map((td) => [Number(td.dataset.entry), Number(td.dataset.field)])};
const key = (target, name, ctrl) => target && target.dispatchEvent(new KeyboardEvent('keydown',
  {key: name, ctrlKey: Boolean(ctrl), bubbles: true, cancelable: true}));
// A key's text goes in as a browser puts it: a cancelable beforeinput
// first, and the text only where no one cancelled it.
const insert = (text) => {
  const target = document.activeElement;
  const before = new InputEvent('beforeinput', {inputType: 'insertText', data: text,
                                                bubbles: true, cancelable: true});
  if (target.dispatchEvent(before)) document.execCommand('insertText', false, text);
};
const paste = (target, text) => {
  const data = new DataTransfer();
  data.setData('text/plain', text);
  target.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true,
                                                     cancelable: true}));
};
switch (action) {
  case 'type': {
    // b: [field, [piece, ...]]: each piece typed, "\\n" an Enter. What each
    // cell typed into showed before the keys and after them.
    const td = cell(a, b[0]);
    if (!td) return {...seen, segments: null};
    td.focus();
    const segments = [];
    const begin = () => {
      const now = document.activeElement.closest('td[data-field]');
      segments.push(now ? {at: [Number(now.dataset.entry), Number(now.dataset.field)],
                           before: now.textContent, after: now.textContent} :
                          {at: null, where: document.activeElement.tagName +
                                 (td.isConnected ? ', the cell there' : ', the cell gone')});
    };
    begin();
    for (const piece of b[1]) {
      if (piece === '\\n') {
        key(document.activeElement, 'Enter');
        begin();
      } else if (piece === '\\u0001') {
        // The whole text chosen, as a double click or Ctrl+A chooses it.
        document.execCommand('selectAll');
      } else {
        insert(piece);
        segments[segments.length - 1].after = document.activeElement.textContent;
      }
    }
    return {...seen, segments};
  }
  case 'paste': {
    const td = cell(a, b[0]);
    if (!td) return {...seen, typed: null};
    td.focus();
    const before = td.textContent;
    const offeredBefore = document.querySelector('#message-actions button');
    paste(td, b[1]);
    const refused = document.getElementById('message-text').textContent.startsWith('Not pasted') &&
                    document.querySelector('#message-actions button') !== offeredBefore;
    const offered = document.querySelector('#message-actions button');
    if (b[2] && refused && offered && offered.id !== 'dismiss') offered.click();
    return {...seen, before, after: td.textContent, refused};
  }
  case 'key': key(active, a, b); return seen;
  case 'button': {
    const button = document.getElementById(a);
    const enabled = Boolean(button) && !button.disabled && button.getClientRects().length > 0;
    if (enabled) button.click();
    const step = app.model.steps.filter((s) => s.kind === 'repair').pop();
    return {...seen, enabled, how: step ? step.how : null};
  }
  case 'read': {
    const select = document.getElementById('kind');
    if (select.disabled) return {...seen, enabled: false};
    const was = select.value;
    select.value = a;
    select.dispatchEvent(new Event('change'));
    const asked = document.getElementById('message-text').textContent
      .includes('starts again from the file as it was opened');
    if (asked) document.querySelectorAll('#message-actions button')[b ? 0 : 1].click();
    return {...seen, enabled: true, was, asked};
  }
  case 'save': document.getElementById('save-dat').click(); return seen;
  case 'leave': if (active) active.blur(); return seen;
  case 'hold': app.test.hold(); return seen;
  case 'release': app.test.release(); return seen;
  case 'close': return {...seen, ...app.test.close()};
}
return seen;
"""


class Model:
    """The user's work as this test sees it, kept by the Linux programs."""

    def __init__(self, native):
        self.native = native
        self.list = None
        self.doc = None    # [name, bytes, kind]
        self.undo = []     # [list, doc, replaced]: replaced by an open or a reading
        self.saved = []    # the lists a download or an opened file holds
        # [entry, field, text, base, stale]: the cell with the focus typed
        # into, its text, its text when it was entered, as the page compares
        # them, and whether the typing began while the table waited
        self.typed = None
        self.saves = []    # the model's list at each save
        self.lost = []     # the texts the page must say it could not keep
        self.counts = collections.Counter()  # what the sequences made happen

    def run_edits(self, edits, listing=None):
        done, _ = self.native.run("bbslist-import", ["--format", "json", "--edits", "edits.json",
                                                     "BBSLIST.DAT"],
                                  files={"BBSLIST.DAT": self.list if listing is None else listing,
                                         "edits.json": json.dumps(edits).encode()})
        messages = [json.loads(line) for line in done.stderr.decode().splitlines()
                    if line.startswith("{")]
        return done, messages

    def keep(self, listing):
        self.undo.append([self.list, list(self.doc), False])
        self.list = listing

    def edit(self, edit):
        done, _ = self.run_edits([edit])
        if done.returncode == 0:
            self.keep(done.stdout)

    def set_text(self, entry, field, text):
        """A text set by the user: each character the import refuses taken
        out alone; shorter than its field on an overlong line, the field
        holds exactly the text."""
        edit = {"op": "set", "entry": entry + 1, "field": LABELS[field], "text": text,
                "keep-tail": True}
        for _ in range(len(text) + 1):
            done, messages = self.run_edits([edit])
            errors = [m for m in messages if m["severity"] == "error"]
            if done.returncode == 0 or not errors or not all(m["character"] for m in errors):
                break
            shorter = edit["text"]
            self.counts["characters refused when a text was kept"] += len(errors)
            for m in errors:
                for form in (shorter, unicodedata.normalize("NFC", shorter)):
                    if m["character"] in form:
                        shorter = form.replace(m["character"], "", 1)
                        break
            if shorter == edit["text"]:
                break
            edit["text"] = shorter
        if done.returncode != 0:
            return
        lines = lines_of(self.list)
        line = lines[entry * 8 + field] if entry * 8 + field < len(lines) else b""
        written = len(unicodedata.normalize("NFC", edit["text"]))
        if len(line) > CAPACITIES[field] and written < CAPACITIES[field]:
            done, _ = self.run_edits([{**edit, "keep-tail": False}])
            self.counts["overlong lines shortened"] += 1
        self.keep(done.stdout)

    def cell_text(self, entry, field):
        """What the table shows in a cell of the model's list: the entry as the
        dump reads its record back, from the part that holds it in a list of
        more entries than the converter reads."""
        if self.list is None:
            return None
        listing, entry = self.list, entry
        if self.native.convert(listing)[2] is None:
            _, made = self.native.run("bbslist-import", ["--split", "--quiet", "--edits",
                                                         "none.json", "BBSLIST.DAT"],
                                      files={"BBSLIST.DAT": listing, "none.json": b"[]"})
            listing = made.get(f"BBSLIST{entry // 512 + 1}.DAT", b"")
            entry %= 512
        records = self.native.convert(listing)[2]
        entries = self.native.entries(records) if records else []
        return entries[entry][LABELS[field]] if entry < len(entries) else None

    def full(self):
        """Whether the list holds as many entries as the converter reads."""
        return b"Too many" in self.native.convert(self.list + b"\r\n" * 8)[1]

    def commit(self):
        """The cell with the focus is left: what it shows becomes a change,
        taken where its cell still holds what it held when the typing began
        when that was while the table waited."""
        if self.typed is not None:
            entry, field, text, base, stale = self.typed
            if text != base:
                self.counts["typings begun while the table waited"] += stale
                if stale and self.cell_text(entry, field) != base:
                    self.lost.append(text)
                    self.counts["texts said as not kept"] += 1
                else:
                    self.set_text(entry, field, text)
        self.typed = None

    def drawn(self):
        """The table shows the rows of the list again: a typing begun while
        it waited stays where its cell still holds what it held."""
        if self.typed is not None and self.typed[4]:
            entry, field, text, base, _ = self.typed
            self.typed[4] = False
            self.counts["typings begun while the table waited"] += 1
            if text != base and self.cell_text(entry, field) != base:
                self.lost.append(text)
                self.counts["texts said as not kept"] += 1
                self.typed = None

    def replace(self, listing, doc):
        if self.list is not None:
            self.undo.append([self.list, list(self.doc), True])
        self.list = listing
        self.doc = doc
        if listing not in self.saved:
            self.saved.append(listing)

    def open(self, name, listing):
        self.commit()
        self.replace(listing, [name, listing, "dat"])

    def read_as(self, kind):
        """The file read another way, as the page reads it; None when it
        cannot be read so."""
        data = self.doc[1]
        if kind == "dat":
            return data
        if kind == "inf":
            done, _ = self.native.run("bbslist-dump", ["-"], data)
            return self.native.run("bbslist-dump", ["--format", "dat", "-"], data)[0].stdout \
                if done.returncode == 0 else None
        done, _ = self.native.run("bbslist-import", ["--from", kind, "-"], data)
        return done.stdout if done.returncode == 0 else None

    def take_back(self):
        self.commit()
        if self.undo:
            self.list, self.doc, _ = self.undo.pop()

    def unsaved(self):
        """Whether the work holds anything that no download has."""
        typing = self.typed is not None and self.typed[2] != self.typed[3]
        saved = lambda listing: listing is None or listing in self.saved  # noqa: E731
        return typing or not saved(self.list) or \
            any(replaced and not saved(listing) for listing, _, replaced in self.undo)


def without_refused(text):
    """`text` without the characters that code page 437 lacks, which the page
    takes out as they are typed, or may not have yet: ⌂ is the glyph of
    7Fh, which the import takes as that byte."""
    def has_form(c):
        try:
            c.encode("cp437")
            return True
        except UnicodeEncodeError:
            return c == "\u2302"
    return "".join(c for c in unicodedata.normalize("NFC", text) if has_form(c))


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
    model.lost = []
    page.js("window.saves = []; window.bbslistApp.onSave = (n, b) => "
            "{ if (n === 'BBSLIST.DAT') saves.push(Array.from(b)); };"
            "window.bbslistApp.lostTexts.length = 0;")
    held = False
    log = []

    def sync(seen):
        """`seen` is what the table showed right before an action, in the
        same script: the rows drawn again take a typing begun while the
        table waited, or lose it; the text of the cell typed into is the
        text the page keeps of it, which a refused character may have
        left."""
        if not seen["waiting"]:
            model.drawn()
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
        model.open(name, lists[name])

    def typed(at, before, after, waiting):
        """Keys went into the cell at `at`: the model's typing follows what
        it shows, begun while the table waited or not."""
        same = model.typed is not None and model.typed[:2] == at
        if not same:
            model.commit()
        if same:
            model.typed[2] = after
        elif after != before:
            model.typed = [at[0], at[1], after, before, waiting]

    def type_into(burst, replace=False):
        seen = page.js(ACT, "none", 0, 0)
        if seen["rows"] == 0:
            return
        entry = rng.randrange(min(seen["rows"], 40)) if rng.random() < 0.8 else \
            rng.randrange(seen["rows"])
        field = rng.randrange(8)
        pieces = [words(rng)]
        if replace:
            # The cell's text typed over, often in a cell of an overlong line,
            # so that the text becomes shorter than its field.
            if seen["dropped"] and rng.random() < 0.7:
                entry, field = rng.choice(seen["dropped"])
            pieces = ["\u0001", words(rng)]
        elif burst:
            # A burst with a character code page 437 lacks, and Enter inside.
            pieces = [words(rng), "\u20ac", words(rng), "\n"] + \
                ([words(rng)] if rng.random() < 0.5 else [])
        seen = act("type", entry, [field, pieces])
        log[-1] += f" {entry}:{field} {pieces!r}" + (" waiting" if seen["waiting"] else "")
        if seen["segments"] is None:
            return
        # The keys of each cell typed into, between the Enters.
        keys = [[]]
        for piece in pieces:
            if piece == "\n":
                keys.append([])
            else:
                keys[-1].append(piece)
        for k, segment in enumerate(seen["segments"]):
            if k > 0:
                # Enter kept what the cell before showed.
                model.commit()
            if segment["at"] is None:
                raise AssertionError(f"the keys went to no cell but {segment['where']}")
            # Every key went into the cell, at its end, or over its text.
            mine = keys[k]
            wanted = "".join(mine[mine.index("\u0001") + 1:]) if "\u0001" in mine else \
                segment["before"] + "".join(mine)
            if segment["after"] != wanted:
                raise AssertionError(f"keys typed into {segment['at']} left "
                                     f"{segment['after']!r}, not {wanted!r}")
            typed(segment["at"], segment["before"], segment["after"], seen["waiting"])

    def paste():
        seen = page.js(ACT, "none", 0, 0)
        if seen["rows"] == 0:
            return
        entry, field = rng.randrange(min(seen["rows"], 20)), rng.randrange(8)
        text = rng.choice(["pasted\r\nsecond line\r\nthird", "one\ntwo", "plain"])
        one_line = rng.random() < 0.5
        seen = act("paste", entry, [field, text, one_line])
        log[-1] += f" {entry}:{field} {text!r}" + (" as one line" if one_line else "")
        if seen.get("typed", 1) is None:
            return
        if LINE_BREAK.search(text) and not seen["refused"]:
            raise AssertionError(f"a paste of line breaks was not refused: {seen!r}")
        wanted = seen["before"] + (LINE_BREAK.sub(" ", text) if one_line else "") \
            if LINE_BREAK.search(text) else seen["before"] + text
        if seen["after"] != wanted:
            raise AssertionError(f"the paste left {seen['after']!r}, not {wanted!r}")
        typed([entry, field], seen["before"], seen["after"], seen["waiting"])

    def race():
        """Keys typed while an open, a drop, an Undo, a repair or another
        reading is on its way, the queue held so that it is on a fast
        machine too."""
        nonlocal held
        if not held:
            page.js(ACT, "hold", 0, 0)
        what = rng.choice(["undo", "open", "drop", "repair", "read"])
        log[-1] += f" {what}"
        step(what)
        log.append("  then")
        type_into(rng.random() < 0.3)
        if not held:
            page.js(ACT, "release", 0, 0)

    def step(kind):
        if kind == "undo":
            act("button", "undo", 0)
            model.take_back()
        elif kind in ("open", "drop"):
            other = rng.choice(sorted(lists))
            log[-1] += f" {other}"
            opened(kind, other)
        elif kind == "repair":
            seen = act("button", "repair", 0)
            if not seen["enabled"]:
                return
            model.commit()
            how = seen["how"]
            args = ["--from", "text"] + (["--paragraphs"] if how.get("paragraphs") else []) + \
                (["--substitute"] if how.get("substitute") else []) + \
                (["--encoding", how["encoding"]] if how.get("encoding") else []) + ["-"]
            log[-1] += f" {args}"
            done, _ = native.run("bbslist-import", args, model.list)
            if done.returncode == 0:
                model.keep(done.stdout)
        elif kind == "read":
            as_ = rng.choice(["dat", "csv", "inf", "json"])
            go = rng.random() < 0.7
            seen = act("read", as_, go)
            log[-1] += f" as {as_}" + ("" if go else " (kept)")
            if not seen["enabled"]:
                return
            model.commit()
            if not seen["asked"] and model.list not in model.saved:
                raise AssertionError("another reading over changes no download holds asked "
                                     "nothing")
            if seen["asked"] and not go:
                return
            listing = model.read_as(as_)
            if listing is not None:
                model.replace(listing, [model.doc[0], model.doc[1], as_])

    def actions_of():
        nonlocal held
        name = rng.choice(sorted(lists))
        opened("open", name)
        log.append(f"open {name}")
        for _ in range(actions):
            time.sleep(rng.uniform(0, 0.05))
            kind = rng.choices(["type", "move", "enter", "escape", "cut", "add", "delete", "up",
                                "down", "undo", "save", "open", "drop", "hold", "burst", "paste",
                                "race", "repair", "read", "replace"],
                               [30, 10, 10, 3, 3, 4, 4, 2, 2, 5, 4, 2, 2, 8, 3, 2, 5, 1, 1, 4])[0]
            log.append(kind)
            if kind in ("type", "burst", "replace"):
                type_into(kind == "burst", kind == "replace")
            elif kind == "paste":
                paste()
            elif kind == "race":
                race()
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
            elif kind in ("undo", "open", "drop", "repair", "read"):
                step(kind)
            elif kind == "save":
                act("save", 0, 0)
                model.commit()
                model.saves.append(model.list)
                if model.list not in model.saved:
                    model.saved.append(model.list)
            elif kind == "hold":
                page.js(ACT, "release" if held else "hold", 0, 0)
                held = not held
            # A close of the tab asks whenever work would be lost.
            closing = act("close", 0, 0)
            model.counts["closes of the tab with work unsaved"] += model.unsaved()
            if model.unsaved() and not closing["asks"]:
                return (f"a close of the tab did not ask, with work unsaved\n"
                        f"  actions: {'; '.join(log)}")
            if closing["asks"] and not model.unsaved() and not closing["busy"]:
                return (f"a close of the tab asked, with nothing unsaved and nothing on its way\n"
                        f"  actions: {'; '.join(log)}")
        return None

    problem = None
    try:
        problem = actions_of()
    except AssertionError as failure:
        problem = f"{failure}\n  actions: {'; '.join(log)}"
    if problem:
        page.js(ACT, "release", 0, 0)
        return problem + errors_of(page)
    if held:
        page.js(ACT, "release", 0, 0)
    sync(act("leave", 0, 0))
    model.commit()
    page.idle()
    sync(page.js(ACT, "none", 0, 0))
    wanted_records = native.convert(model.list)[2]
    try:
        same_bytes("the list saved", page.download("BBSLIST.DAT"), model.list)
        same_bytes("the record file", page.download("BBSLIST.INF"), wanted_records)
        page.wait(lambda: page.js("return saves.length") == len(model.saves), "the saves")
        for i, wanted in enumerate(model.saves):
            same_bytes(f"save {i + 1}", bytes(page.js(f"return saves[{i}]")), wanted)
        # In any order: the page says each when it can tell, which may be
        # before a change on its way that the model took before it.
        expect("the texts said as not kept",
               sorted(without_refused(lost["text"])
                      for lost in page.js("return window.bbslistApp.test.lost()")),
               sorted(without_refused(text) for text in model.lost))
        if wanted_records is not None:
            entries = native.entries(wanted_records)
            expect("the table", page.cells(), [[e[label] for label in LABELS] for e in entries])
        else:
            # The parts, as bbslist-import --split makes them of the list.
            _, made = native.run("bbslist-import", ["--split", "--quiet", "--edits",
                                                    "none.json", "BBSLIST.DAT"],
                                 files={"BBSLIST.DAT": model.list, "none.json": b"[]"})
            for k in range(1, len(made) - 1):
                same_bytes(f"part {k}", page.download(f"BBSLIST{k}.DAT"), made[f"BBSLIST{k}.DAT"])
        closing = act("close", 0, 0)
        expect("a close of the tab asks", closing["asks"], model.unsaved())
    except AssertionError as failure:
        return f"{failure}\n  actions: {'; '.join(log)}" + errors_of(page)
    return None


def errors_of(page):
    """What the page's script threw, to tell a failure's cause."""
    errors = [entry["message"] for entry in page.driver.get_log("browser")
              if entry["level"] == "SEVERE"]
    return "".join(f"\n  the page: {error}" for error in errors)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("native")
    parser.add_argument("--seed", type=int, default=26)
    parser.add_argument("--sequences", type=int, default=30)
    parser.add_argument("--actions", type=int, default=25)
    parser.add_argument("--slow", action="store_true",
                        help="Chromium's processor slowed six times")
    options = parser.parse_args()
    url = "file://" + os.path.abspath(os.path.join(options.page, "index.html"))
    native = Native(os.path.abspath(options.native))
    downloads = tempfile.mkdtemp()
    page = Page(url, downloads)
    if options.slow:
        page.driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 6})
    rng = random.Random(options.seed)
    lists = fixtures()
    model = Model(native)
    failed = 0
    started = time.monotonic()
    try:
        for number in range(1, options.sequences + 1):
            problem = run_sequence(page, native, model, rng, lists, options.actions)
            if problem:
                failed += 1
                print(f"FAIL sequence {number}: {problem}")
    finally:
        page.driver.quit()
        shutil.rmtree(downloads, ignore_errors=True)
    print("model: " + ", ".join(f"{count} {what}" for what, count in sorted(model.counts.items())))
    print(f"model: {options.sequences} sequences of {options.actions} actions, seed "
          f"{options.seed}{', processor slowed 6 times' if options.slow else ''}: "
          f"{options.sequences - failed} passed, {failed} failed "
          f"({time.monotonic() - started:.0f} s)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
