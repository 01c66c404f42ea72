#!/usr/bin/env python3
"""The page in a real browser: headless Chromium driven by selenium opens it
from file://, loads lists and record files, edits them, and compares what it
shows and what it saves with what the Linux programs make of the same input.

usage: test_page.py PAGE_FOLDER NATIVE_BUILD_FOLDER [--screenshot PNG]
                    [--repair-screenshot PNG]
"""
import argparse
import json
import os
import random
import shutil
import sys
import tempfile
import time
import traceback

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from page_driver import Native, Page, expect, group

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.join(HERE, "..", "..", "examples", "BBSLIST.DAT")
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from everyday_cases import TYPED  # noqa: E402

LABELS = ["name"] + [f"line{i}" for i in range(2, 9)]


def example():
    with open(EXAMPLE, "rb") as f:
        return f.read()


def shows_as_native(page, native, listing, what):
    """The table, the output and the three downloads, against native runs;
    the list saved is the list held, byte for byte."""
    status, stdout, records = native.convert(listing)
    expect(f"{what}: output", page.output(), stdout.decode("cp437"))
    expect(f"{what}: status", page.text("status"), f"exit status {status}")
    expect(f"{what}: record file", page.download("BBSLIST.INF"), records)
    expect(f"{what}: list", page.download("BBSLIST.DAT"), listing)
    if records is None:
        return
    entries = native.entries(records)
    expect(f"{what}: table", page.cells(), [[e[label] for label in LABELS] for e in entries])
    expect(f"{what}: JSON", json.loads(page.download("BBSLIST.json")), entries)


def start_state(page, native):
    """Before anything is opened nothing is marked wrong, and nothing can be
    saved or changed."""
    expect("rows", page.js("return document.querySelectorAll('#entries tbody tr').length"), 0)
    expect("marks", page.js("return document.querySelectorAll('[data-finding]').length"), 0)
    expect("findings", page.js("return document.querySelectorAll('#findings li').length"), 0)
    expect("notices", page.text("notices"), "")
    for name in ("BBSLIST.INF", "BBSLIST.DAT", "BBSLIST.json"):
        expect(f"{name}: no download", page.download(name), None)
    expect("the toolbar waits", page.js(
        "return [...document.querySelectorAll('[role=toolbar] button')].every(b => b.disabled)"),
        True)
    expect("it says so", page.js("return document.getElementById('empty-table').hidden"), False)


def example_list(page, native):
    page.open("BBSLIST.DAT", example())
    shows_as_native(page, native, example(), "example")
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
                     .map(td => [td.dataset.entry, td.dataset.field, td.dataset.droppedText])""")
    expect("cut cells, with what is dropped", cut, [["0", "0", "BS"], ["0", "1", "12"]])
    page.open("short.dat", group(b"Alpha")[:-12])
    expect("an entry cut short by the end is marked", page.js(
        "return document.querySelector('#entries tbody tr').dataset.finding"), "short-entry")


def type_into(page, entry, field, keys, wipe=True):
    cell = page.cell(entry, field)
    cell.click()
    if wipe:
        page.js("arguments[0].textContent = ''", cell)
    cell.send_keys(keys)
    return cell


def editing_keeps_other_lines(page, native):
    """An edit changes its line and nothing else: another entry's overlong
    line keeps every byte, and its cut mark, until the cut is asked for."""
    listing = (group(b"Cornfield Exchange BBS", b"(319) 555-018812") +
               group(b"Beta", b"2", b"3") + b"\x1aafter the end mark")
    page.open("cuts.dat", listing)
    before = page.done_mark()
    type_into(page, 1, 2, "Dayton")
    page.cell(1, 2).send_keys(Keys.ENTER)
    page.settle(before)
    edits = [{"op": "set", "entry": 2, "field": "line3", "text": "Dayton"}]
    edited = native.edited(listing, edits)
    expect("the list saved", page.download("BBSLIST.DAT"), edited)
    expect("the overlong lines kept whole", edited.startswith(listing[:48]), True)
    expect("their cut marks", page.js(
        "return document.querySelectorAll('td[data-dropped]').length"), 2)
    page.cell(0, 1).click()
    page.click("cut")
    expect("one cut, asked for", page.download("BBSLIST.DAT"),
           native.edited(edited, [{"op": "cut", "entry": 1, "field": "line2"}]))
    page.click("cut-all")
    expect("every cut", page.js("return document.querySelectorAll('td[data-dropped]').length"), 0)
    page.click("undo")
    page.click("undo")
    expect("undone, the cuts", page.download("BBSLIST.DAT"), edited)


def editing(page, native):
    page.open("edit.dat", example())
    before = page.done_mark()
    cell = type_into(page, 1, 0, "Kornfeld Börse")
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
    # Marked as it is typed: longer than the field.
    cell = type_into(page, 0, 1, "12345678901234567")
    page.wait(lambda: page.js("return arguments[0].hasAttribute('data-over')", cell), "the mark")
    cell.send_keys(Keys.ESCAPE)


def typing_a_refused_character(page, native):
    """A burst of keys with one that code page 437 lacks: that one alone is
    refused, the message stays, and the substitute it offers can be typed."""
    page.open("typing.dat", example())
    cell = type_into(page, 0, 2, "São Paulo")
    page.wait(lambda: cell.get_attribute("textContent") == "So Paulo", "the refusal",
              limit=10)
    page.idle()
    expect("the others stay where typed", cell.get_attribute("textContent"), "So Paulo")
    message = page.text("message-text")
    if "ã (U+00E3)" not in message or "the nearest it has is a" not in message:
        raise AssertionError(f"no message for the refused character: {message!r}")
    expect("no option of a command line named", "--" in message, False)
    cell.send_keys(" SP")
    page.idle()
    expect("the message stays", page.text("message-text"), message)
    offer = page.driver.find_element(By.XPATH, "//div[@id='message-actions']/button[1]")
    expect("the offer", offer.text, "Type a in its place")
    offer.click()
    page.idle()
    cell = page.cell(0, 2)
    expect("the substitute in its place", cell.get_attribute("textContent"), "Sao Paulo SP")
    before = page.done_mark()
    cell.send_keys(Keys.ENTER)
    page.settle(before)
    expect("kept", page.cells()[0][2], "Sao Paulo SP")


def typing_on_while_a_change_is_kept(page, native):
    """Keys typed into the next cell while the change of the one before is
    being kept stay where they were typed, and are kept in their turn. The
    page is driven in one script, so that the keys are there before the
    change comes back, however fast it is."""
    page.open("typing-on.dat", example())
    page.js("""const cell = (e, f) => document.querySelector(
                 `#entries td[data-entry="${e}"][data-field="${f}"]`);
               cell(0, 2).focus();
               cell(0, 2).textContent = 'Salem, OR';
               cell(1, 2).focus();
               cell(1, 2).textContent += ' X';""")
    page.idle()
    expect("typed on, and still there", page.cells()[1][2], "Ames, IA X")
    expect("the change before it kept", page.cells()[0][2], "Salem, OR")
    page.cell(1, 2).send_keys(Keys.ENTER)
    page.idle()
    expect("kept in its turn", page.download("BBSLIST.DAT"), native.edited(example(), [
        {"op": "set", "entry": 1, "field": "line3", "text": "Salem, OR"},
        {"op": "set", "entry": 2, "field": "line3", "text": "Ames, IA X"}]))


def one_tab_stop(page, native):
    """The table is a grid with one stop of the Tab key; arrows move, the
    caret at the end of the cell entered, so that typing adds to its text;
    Home, End, Ctrl+Home, Ctrl+End, Page Up and Page Down move as a grid's
    keys do; Enter keeps a change and moves down."""
    page.open("grid.dat", example())
    expect("one stop", page.js("return document.querySelectorAll('#entries [tabindex=\"0\"]').length"), 1)
    page.cell(0, 0).click()
    active = lambda: page.js(  # noqa: E731
        "const td = document.activeElement; return td.dataset.entry + ':' + td.dataset.field")
    keys = lambda *k: page.driver.switch_to.active_element.send_keys(*k)  # noqa: E731
    keys(Keys.ARROW_DOWN)
    expect("down", active(), "1:0")
    keys(Keys.ARROW_RIGHT)
    expect("right: the caret came in at the end of the text", active(), "1:1")
    keys(Keys.END)
    expect("End: the row's last cell", active(), "1:7")
    keys(Keys.HOME)
    expect("Home: the row's first cell", active(), "1:0")
    keys(Keys.CONTROL, Keys.END)
    expect("Ctrl+End: the table's last cell", active(), "4:7")
    keys(Keys.CONTROL, Keys.HOME)
    expect("Ctrl+Home: the table's first cell", active(), "0:0")
    keys(Keys.PAGE_DOWN)
    expect("Page Down: as far as the view goes", active(), "4:0")
    keys(Keys.PAGE_UP)
    expect("Page Up", active(), "0:0")
    keys(Keys.ARROW_DOWN, "!")
    expect("typing adds at the end", page.js("return document.activeElement.textContent"),
           "Cornfield Exchange!")
    keys(Keys.ESCAPE)
    expect("Escape takes it back", page.js("return document.activeElement.textContent"),
           "Cornfield Exchange")
    keys(Keys.ARROW_RIGHT)
    expect("still one stop", page.js("return document.querySelectorAll('#entries [tabindex=\"0\"]').length"), 1)
    page.driver.switch_to.active_element.send_keys(Keys.ENTER)
    page.idle()
    expect("Enter goes down", active(), "2:1")
    page.driver.switch_to.active_element.send_keys(Keys.TAB)
    expect("Tab leaves the grid", page.js(
        "return document.getElementById('entries').contains(document.activeElement)"), False)


def open_while_a_cell_has_focus(page, native):
    """A cell's pending edit belongs to its own list: opening or dropping
    another list never carries it over."""
    other = group(b"Other one", b"2", b"other 3") + group(b"Other two", b"2", b"other 3b")
    page.open("first.dat", example())
    page.cell(1, 2).click()
    page.open("second.dat", other)
    page.idle()
    shows_as_native(page, native, other, "opened while a cell had focus")
    page.cell(1, 2).click()
    page.cell(1, 2).send_keys("X")
    page.drop("third.dat", example())
    page.idle()
    shows_as_native(page, native, example(), "dropped while a cell was being edited")
    page.drop("fourth.dat", other, on="#drop")
    shows_as_native(page, native, other, "dropped on the drop zone")


def repair_on_a_record_file(page, native):
    """A record file's texts in UTF-8: the repair imports the list the page
    shows, the dump's, never the record bytes."""
    _, _, records = native.convert(group("Zürich BBS".encode(), b"(044) 555-0123",
                                         "Zürich".encode()))
    page.open("utf8.inf", records)
    expect("read as a record file", page.js("return document.getElementById('kind').value"), "inf")
    if "UTF-8" not in page.text("notices"):
        raise AssertionError(f"no notice of UTF-8: {page.text('notices')!r}")
    page.click("repair")
    expect("repaired", page.cells()[0][:3], ["Zürich BBS", "(044) 555-0123", "Zürich"])


def repairs_offer_what_the_import_can(page, native, screenshot=None):
    """Blank lines between the entries of a CRLF list: the check names them and
    the repair reads paragraphs; characters that need substitutes: the repair
    lists its errors, each leading to its cell, and offers to repair again
    with substitutes. An LF list with blank lines repairs as lines, and the
    import's warning leads to undoing that and reading paragraphs. An MS-DOS
    list with LF ends: the repair offers the encodings."""
    page.open("boards.txt", TYPED.replace("\n", "\r\n").encode())
    if "Blank lines stand between the entries" not in page.text("notices"):
        raise AssertionError(f"no notice of the blank lines: {page.text('notices')!r}")
    page.click("repair")
    result = page.text("repair-result")
    if "could not repair" not in result or "entry 2, name: ã (U+00E3)" not in result:
        raise AssertionError(f"no list of errors: {result!r}")
    expect("errors lead to their cells", page.js(
        "return document.querySelectorAll('#repair-result .errors button').length") > 0, True)
    expect("the offer", page.text("repair-again"),
           "Repair again with substitutes for the characters code page 437 lacks")
    if screenshot:
        page.driver.set_window_size(400, 900)
        time.sleep(0.3)
        page.driver.save_screenshot(screenshot)
        page.driver.set_window_size(1100, 900)
    page.click("repair-again")
    expect("repaired: 15 entries", len(page.cells()), 15)
    expect("repaired: a substitute", page.cells()[1][0], "Sao Paulo Online")
    if "warnings" not in page.text("repair-result"):
        raise AssertionError(f"the substitutions are not shown: {page.text('repair-result')!r}")

    boards = "\n\n".join("\n".join(f"{board}{i}" for i in range(8)) for board in "ABC") + "\n"
    page.open("paragraphs.txt", boards.encode())
    page.click("repair")
    expect("read as lines", len(page.cells()), 4)
    expect("the offer after a repair", page.text("repair-again"),
           "Undo, and repair again with a blank line ending each entry")
    page.click("repair-again")
    expect("read as paragraphs", [row[0] for row in page.cells()], ["A0", "B0", "C0"])
    page.click("undo")
    expect("one undo leads back", page.download("BBSLIST.DAT"), boards.encode())

    lost = group(b"\xc9\xcd\xbb Z\x81rich \xcd\xbb", b"(044) 555-0123").replace(b"\r\n", b"\n")
    page.open("lost.dat", lost)
    page.click("repair")
    page.click("repair-cp437")
    expect("mended", page.download("BBSLIST.DAT"), lost.replace(b"\n", b"\r\n"))


def blank_lines_between_entries_of_eight(page, native):
    """The example with a blank line after each entry, one of which holds
    an empty field: the notice says the entries are eight lines with blank
    lines between them, and the repair gives back the example's five
    entries byte for byte; a repair as paragraphs, which the import refuses
    for such a list, offers that way."""
    listing = example().rstrip(b"\x1a")
    lines = listing.split(b"\r\n")[:-1]
    spaced = b"".join(b"\r\n".join(lines[i:i + 8]) + b"\r\n\r\n" for i in range(0, len(lines), 8))
    page.open("spaced.dat", spaced)
    if "eight lines each, with blank lines between them" not in page.text("notices"):
        raise AssertionError(f"no notice of the shape: {page.text('notices')!r}")
    page.click("repair")
    expect("repaired: five entries", len(page.cells()), 5)
    expect("repaired: the example", page.download("BBSLIST.DAT"), listing)
    page.click("undo")
    expect("undone", page.download("BBSLIST.DAT"), spaced)
    # Typed with LF ends, the lines read as one: the repair reads them as
    # lines, and the import's warning offers the way that keeps them whole.
    page.open("spaced.txt", spaced.replace(b"\r\n", b"\n"))
    page.click("repair")
    expect("the offer after a repair", page.text("repair-again"),
           "Undo, and repair again with entries of eight lines with blank lines between them")
    page.click("repair-again")
    expect("read whole", page.download("BBSLIST.DAT"), listing)


def files_that_are_no_list(page, native):
    """A picture gets a notice; a huge broken record file shows that work is
    going on, then gets a message, and the tab lives on; so does a file past
    the page's bound."""
    png = b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR" + bytes(64)
    page.open("picture.png", png)
    if "does not look like a text list" not in page.text("notices"):
        raise AssertionError(f"no notice for a picture: {page.text('notices')!r}")
    page.open("BBSLIST.DAT", example())
    noise = random.Random(19).randbytes(100 << 20)
    # A run holds the page's thread, so the test cannot look while it lasts:
    # the page itself notes that the sign of work was shown.
    page.js("window.busySeen = false; const busy = document.getElementById('busy');"
            "new MutationObserver(() => { if (!busy.hidden) window.busySeen = true; })"
            ".observe(busy, {attributes: true});")
    page.open("broken.inf", noise, settle=False)
    page.wait(lambda: "does not look like a record file" in page.text("message-text"),
              "the verdict on the broken file", limit=120)
    expect("the tab lives on, the list before it kept", len(page.cells()), 5)
    expect("the sign of work shown", page.js("return window.busySeen"), True)
    path = os.path.join(page.downloads, "huge.dat")
    with open(path, "wb") as f:
        f.truncate(300 << 20)
    page.driver.find_element(By.CSS_SELECTOR, "input[type=file]").send_keys(path)
    page.wait(lambda: "the page holds files of up to 256 MiB" in page.text("message-text"),
              "the message for a file too large")
    os.remove(path)


def no_network(page, native):
    urls = page.js("return performance.getEntriesByType('resource').map(e => e.name)")
    outside = [u for u in urls if not u.startswith(("file:", "blob:", "data:"))]
    expect("requests beyond the page's own files", outside, [])


# --- The user's work is never lost: each race made on every run by holding
# the page's run queue while the keys come.

def hold(page):
    page.js("window.bbslistApp.test.hold()")


def release(page):
    page.js("window.bbslistApp.test.release()")


def set_edit(entry, field, text):
    return {"op": "set", "entry": entry, "field": LABELS[field], "text": text, "keep-tail": True}


def save_too_soon(page, native):
    """A save clicked while a change is still being kept waits for it, and
    saves the list with it."""
    page.open("soon.dat", example())
    page.js("window.saves = []; window.bbslistApp.onSave = (n, b) => saves.push([n, Array.from(b)]);")
    hold(page)
    type_into(page, 1, 2, "Des Moines, IA")
    page.driver.find_element(By.ID, "save-dat").click()
    expect("nothing saved while the change waits", page.js("return saves.length"), 0)
    release(page)
    page.wait(lambda: page.js("return saves.length") == 1, "the save")
    expect("saved, the change in it", bytes(page.js("return saves[0][1]")),
           native.edited(example(), [set_edit(2, 2, "Des Moines, IA")]))
    page.js("window.bbslistApp.onSave = null")


def leaving_a_cell_early(page, native):
    """Cells left one after another while the first change is still being
    kept: each change is kept, in its own entry."""
    page.open("early.dat", example())
    hold(page)
    cell = page.cell(1, 2)
    cell.click()
    cell.send_keys(" X", Keys.ARROW_DOWN, " Y", Keys.ARROW_DOWN, Keys.ARROW_UP)
    expect("shown as pending", page.js(
        "return document.querySelectorAll('#entries td[data-pending]').length"), 2)
    release(page)
    page.idle()
    towns = [entry["line3"] for entry in native.entries_of(example())]
    wanted = native.edited(example(), [set_edit(2, 2, towns[1] + " X"),
                                       set_edit(3, 2, towns[2] + " Y")])
    expect("both kept", page.download("BBSLIST.DAT"), wanted)
    expect("both shown", [row[2] for row in page.cells()[1:3]], [towns[1] + " X", towns[2] + " Y"])


def bursts_with_enter(page, native):
    """Keys at machine speed, Enter between them: each goes into its own
    cell, and every one is kept."""
    page.open("burst.dat", example())
    hold(page)
    cell = page.cell(0, 4)
    cell.click()
    cell.send_keys("1", Keys.ENTER, "2", Keys.ENTER, "3", Keys.ENTER, "4")
    release(page)
    page.idle()
    speeds = [entry["line5"] for entry in native.entries_of(example())]
    edits = [set_edit(e + 1, 4, speeds[e] + str(e + 1)) for e in range(4)]
    expect("every key kept where it was typed", page.download("BBSLIST.DAT"),
           native.edited(example(), edits))


def opening_is_undone(page, native):
    """Opening, dropping or reading the file another way after edits is a
    step that Undo takes back, edits and all."""
    other = group(b"Other one", b"2", b"other 3")
    page.open("undo-open.dat", example())
    cell = type_into(page, 0, 2, "Salem, OR")
    cell.send_keys(Keys.ENTER)
    page.idle()
    edited = native.edited(example(), [set_edit(1, 2, "Salem, OR")])
    page.open("other.dat", other)
    expect("opened", page.download("BBSLIST.DAT"), other)
    page.click("undo")
    expect("an open undone", page.download("BBSLIST.DAT"), edited)
    page.drop("dropped.dat", other)
    expect("dropped", page.download("BBSLIST.DAT"), other)
    page.click("undo")
    expect("a drop undone", page.download("BBSLIST.DAT"), edited)
    _, _, records = native.convert(example())
    page.open("records.inf", records)
    type_into(page, 0, 2, "Bend, OR").send_keys(Keys.ENTER)
    page.idle()
    as_records = page.download("BBSLIST.DAT")
    page.js("const kind = document.getElementById('kind'); kind.value = 'dat';"
            "kind.dispatchEvent(new Event('change'));")
    page.idle()
    # Over a change no download holds, another reading asks first.
    expect("asked, still read as records", page.js("return document.getElementById('kind').value"),
           "inf")
    if "starts again from the file as it was opened" not in page.text("message-text"):
        raise AssertionError(f"no question: {page.text('message-text')!r}")
    page.driver.find_element(By.XPATH, "//div[@id='message-actions']/button[1]").click()
    page.idle()
    expect("read as a list", page.js("return document.getElementById('kind').value"), "dat")
    if "Undo reads it as before" not in page.text("message-text"):
        raise AssertionError(f"the reading is not said: {page.text('message-text')!r}")
    page.click("undo")
    expect("another reading undone", page.download("BBSLIST.DAT"), as_records)


def overlong_tail_kept(page, native):
    """Editing the part of an overlong line that the converter keeps keeps
    the rest of the line, as the cell shows it while typing."""
    listing = group(b"Overlong Board Name That Goes On And On", b"2")
    page.open("tail.dat", listing)
    cell = page.cell(0, 0)
    cell.click()
    cell.send_keys("X")
    shown = page.js("return getComputedStyle(arguments[0], '::after').content", cell)
    if "That Goes On" not in shown:
        raise AssertionError(f"the tail is not shown while typing: {shown!r}")
    typed = cell.get_attribute("textContent")
    cell.send_keys(Keys.ENTER)
    page.idle()
    saved = page.download("BBSLIST.DAT")
    expect("the tail kept", saved, native.edited(listing, [set_edit(1, 0, typed)]))
    expect("what the cell showed, kept", saved.split(b"\r\n")[0],
           typed.encode() + b"That Goes On And On")


def more_entries_than_the_converter_reads(page, native, screenshot=None):
    """600 entries: all are shown, those after the 512th marked; they can be
    deleted, or the list saved in parts of at most 512."""
    listing = b"".join(group(b"Entry %d" % i, b"2") for i in range(1, 601))
    page.open("six-hundred.dat", listing)
    expect("every entry shown", len(page.cells()), 600)
    expect("the entries after the 512th marked",
           page.js("return window.bbslistApp.test.rows().beyond"), 88)
    page.cell(599, 0)
    expect("and drawn so", page.js(
        "return document.querySelector('#entries td[data-entry=\"599\"]').closest('tr')"
        ".classList.contains('beyond')"), True)
    expect("the 600th", page.cells()[599][0], "Entry 600")
    if "holds 600 entries" not in page.text("notices"):
        raise AssertionError(f"no notice of the entries: {page.text('notices')!r}")
    first = native.edited(listing, [{"op": "delete", "entry": 513}] * 88)
    rest = native.edited(listing, [{"op": "delete", "entry": 1}] * 512)
    expect("the first part", page.download("BBSLIST1.DAT"), first)
    expect("the second part", page.download("BBSLIST2.DAT"), rest)
    expect("no record file", page.download("BBSLIST.INF"), None)
    if screenshot:
        page.driver.set_window_size(400, 900)
        page.js("arguments[0].scrollIntoView({block: 'center'})", page.cell(559, 0))
        time.sleep(0.3)
        page.driver.save_screenshot(screenshot)
        page.driver.set_window_size(1100, 900)
    page.click("trim")
    expect("deleted", len(page.cells()), 512)
    expect("the list the converter reads whole", page.download("BBSLIST.DAT"), first)
    expect("and its record file", page.download("BBSLIST.INF"), native.convert(first)[2])
    page.cell(511, 0).click()
    page.click("add")
    if "512" not in page.text("message-text"):
        raise AssertionError(f"no word why no entry is added: {page.text('message-text')!r}")
    expect("none added", len(page.cells()), 512)
    # Text typed into the entry being added, kept or still being typed, is
    # said with the entry that could not be added.
    for enter in (True, False):
        hold(page)
        page.driver.find_element(By.ID, "add").click()
        typed_at_once(page, 512, 1, "typed in", *(["\n"] if enter else []))
        release(page)
        page.idle()
        says(f"typed in the entry added{', kept' if enter else ''}", message(page),
             "\u201ctyped in\u201d, typed into entry 513, line2 in an entry that could not be added")
        expect("none added", len(page.cells()), 512)
    page.click("undo")
    expect("undone", len(page.cells()), 600)


def a_huge_repair_says_why(page, native):
    """A repair that the import refuses for the list's size shows the
    import's own reason."""
    page.open("huge.txt", b"x\n" * (32 << 20))
    page.click("repair")
    result = page.text("repair-result")
    if "larger than 16 MiB" not in result or "0 errors" in result:
        raise AssertionError(f"the reason is not shown: {result!r}")


def the_same_file_again(page, native):
    """Choosing the same file again reads it again; Undo brings back the
    edits made before."""
    page.open("again.dat", example())
    type_into(page, 0, 2, "Eugene, OR").send_keys(Keys.ENTER)
    page.idle()
    edited = page.download("BBSLIST.DAT")
    page.open("again.dat", example())
    expect("read again", page.download("BBSLIST.DAT"), example())
    page.click("undo")
    expect("the edits back", page.download("BBSLIST.DAT"), edited)


def sound_lists_are_not_alarmed(page, native):
    """One LF inside a line of a CR LF list, and NULs padding the file behind
    its end mark, are no reason for a notice."""
    for name, listing in (("lf.dat", group(b"Alpha", b"two\nlines")),
                          ("padded.dat", group(b"Alpha") + b"\x1a" + bytes(100))):
        page.open(name, listing)
        expect(f"{name}: no notice", page.text("notices"), "")


def json_opens(page, native):
    """The page's own JSON opens again, as the entries it holds."""
    page.open("BBSLIST.DAT", example())
    saved = page.download("BBSLIST.json")
    page.open("entries.txt", saved)
    expect("read as JSON", page.js("return document.getElementById('kind').value"), "json")
    expect("the same entries", page.cells(), [[e[label] for label in LABELS]
                                              for e in json.loads(saved)])


# --- Keys typed at any moment, and work never let go without a question.

def message(page):
    return page.text("message-text")


def says(what, text, *parts):
    for part in parts:
        if part not in text:
            raise AssertionError(f"{what}: {part!r} not said in {text!r}")


def typed_at_once(page, entry, field, *pieces):
    """Focuses a cell and types `pieces` in one script, "\n" as Enter, so
    that no program's run comes between the keys."""
    page.cell(entry, field)
    page.js("""
        const [entry, field, pieces] = arguments;
        const td = document.querySelector(`#entries td[data-entry="${entry}"][data-field="${field}"]`);
        td.focus();
        for (const piece of pieces) {
          if (piece === '\\n') {
            document.activeElement.dispatchEvent(new KeyboardEvent('keydown',
              {key: 'Enter', bubbles: true, cancelable: true}));
          } else {
            // As a browser puts a key's text in: a cancelable beforeinput first.
            const before = new InputEvent('beforeinput', {inputType: 'insertText', data: piece,
                                                          bubbles: true, cancelable: true});
            if (document.activeElement.dispatchEvent(before)) {
              document.execCommand('insertText', false, piece);
            }
          }
        }""", entry, field, list(pieces))


def keys_right_after_undo_and_an_open(page, native):
    """Keys typed while an Undo or an open is on its way: kept where their
    cell still holds what it held when they were typed, and otherwise said
    with the text, which the offer types in again."""
    page.open("after-undo.dat", example())
    page.js("window.bbslistApp.lostTexts.length = 0")
    type_into(page, 0, 2, "Salem, OR").send_keys(Keys.ENTER)
    page.idle()
    hold(page)
    page.driver.find_element(By.ID, "undo").click()
    # Keys as the keyboard sends them, while the Undo is on its way.
    page.cell(1, 0)
    page.js("document.querySelector('#entries td[data-entry=\"1\"][data-field=\"0\"]').focus()")
    page.driver.switch_to.active_element.send_keys("xyz", Keys.ENTER)
    release(page)
    page.idle()
    names = [entry["name"] for entry in native.entries_of(example())]
    expect("typed after Undo, in a cell the Undo left alone: kept",
           page.download("BBSLIST.DAT"),
           native.edited(example(), [set_edit(2, 0, names[1] + "xyz")]))
    expect("nothing lost", page.js("return window.bbslistApp.lostTexts.length"), 0)

    type_into(page, 0, 0, "Q", wipe=False).send_keys(Keys.ENTER)
    page.idle()
    before = page.download("BBSLIST.DAT")
    hold(page)
    page.driver.find_element(By.ID, "undo").click()
    typed_at_once(page, 0, 0, "w", "\n")
    release(page)
    page.idle()
    says("typed after Undo, in a cell the Undo changed", message(page),
         f"Not kept: \u201c{names[0]}Qw\u201d, typed into entry 1, name while Undo was on its way",
         f"that cell now holds \u201c{names[0]}\u201d")
    expect("the Undo done", page.download("BBSLIST.DAT") != before, True)
    offer = page.driver.find_element(By.XPATH, "//div[@id='message-actions']/button[1]")
    expect("the offer", offer.text, "Type it in again")
    offer.click()
    page.driver.switch_to.active_element.send_keys(Keys.ENTER)
    page.idle()
    expect("typed in again and kept", page.cells()[0][0], names[0] + "Qw")

    other = group(b"Other one", b"2", b"other 3")
    hold(page)
    page.drop("dropped.dat", other, settle=False)
    page.wait(lambda: page.js("return document.getElementById('entries').classList"
                              ".contains('waiting')"), "the table to wait")
    typed_at_once(page, 0, 1, "typed", "\n")
    release(page)
    page.idle()
    says("typed right after a drop", message(page), "typed\u201d, typed into entry 1, line2",
         "while a file was being opened")
    expect("the file dropped, as it is", page.download("BBSLIST.DAT"), other)


def a_refused_character_in_a_burst(page, native):
    """abc€def and Enter in one burst: the € alone is refused, the rest
    kept, and the message names the entry and field typed in, in the page's
    own words."""
    page.open("burst-refused.dat", example())
    names = [entry["line2"] for entry in native.entries_of(example())]
    typed_at_once(page, 2, 1, "abc\u20acdef", "\n")
    page.idle()
    expect("the rest kept", page.download("BBSLIST.DAT"),
           native.edited(example(), [set_edit(3, 1, names[2] + "abcdef")]))
    says("the refusal", message(page),
         "Refused: entry 3, line2: \u20ac (U+20AC) has no form in code page 437")
    expect("no edit's number", "edit 1" in message(page), False)
    type_into(page, 3, 2, "\u20ac")
    page.wait(lambda: message(page).startswith("Refused: entry 4, line3: \u20ac"),
              "the refusal as it is typed")
    page.cell(3, 2).send_keys(Keys.ESCAPE)


def closing_the_tab_asks(page, native):
    """A close of the tab (a cancelable beforeunload, as the browser sends
    it) asks over text typed and not kept, changes not saved, and changes
    that only Undo brings back after an open or another reading; it asks
    nothing once they are saved. An open over such changes says that Undo
    brings them back, and a reading says what the import made of it."""
    asks = lambda: page.js("return window.bbslistApp.test.close().asks")  # noqa: E731
    page.reload()
    page.open("close.dat", example())
    expect("opened: nothing to lose", asks(), False)
    cell = type_into(page, 0, 2, "Typed", wipe=False)
    expect("text typed, not yet kept", asks(), True)
    cell.send_keys(Keys.ESCAPE)
    expect("taken back", asks(), False)
    type_into(page, 0, 2, "Kept").send_keys(Keys.ENTER)
    page.idle()
    expect("a change kept", asks(), True)
    page.driver.find_element(By.ID, "save-dat").click()
    page.idle()
    page.wait(lambda: not asks(), "the save to count")
    type_into(page, 1, 2, "Again").send_keys(Keys.ENTER)
    page.idle()
    page.open("other.dat", group(b"Other"))
    says("an open over changes", message(page),
         "The changes to close.dat that no download holds are kept in Undo")
    expect("the changes only in Undo", asks(), True)
    page.click("undo")
    expect("back", page.cells()[1][2], "Again")
    expect("still not saved", asks(), True)
    page.js("const kind = document.getElementById('kind'); kind.value = 'csv';"
            "kind.dispatchEvent(new Event('change'));")
    page.driver.find_element(By.XPATH, "//div[@id='message-actions']/button[1]").click()
    page.idle()
    expect("read another way: the changes only in Undo", asks(), True)
    says("what the reading made", message(page), "close.dat is read as a CSV table now",
         "the import says")


def line_breaks_are_refused(page, native):
    """A paste of lines into a cell is refused with a word, and the offer
    pastes them as one line, which Enter keeps; an LF that the list already
    holds in a line stays, and the notice of LFs says only what is so."""
    page.open("paste.dat", example())
    town = native.entries_of(example())[0]["line3"]
    page.cell(0, 2).click()
    page.js("""const data = new DataTransfer();
               data.setData('text/plain', 'pasted\\r\\nsecond line\\r\\nthird');
               document.activeElement.dispatchEvent(new ClipboardEvent('paste',
                 {clipboardData: data, bubbles: true, cancelable: true}));""")
    says("refused", message(page), "Not pasted: a field is one line, and the text holds 3 lines")
    expect("nothing pasted", page.js("return document.activeElement.textContent"), town)
    page.driver.find_element(By.XPATH, "//div[@id='message-actions']/button[1]").click()
    expect("pasted as one line", page.js("return document.activeElement.textContent"),
           town + "pasted second line third")
    page.driver.switch_to.active_element.send_keys(Keys.ENTER)
    page.idle()
    expect("kept as one line", page.download("BBSLIST.DAT"),
           native.edited(example(), [set_edit(1, 2, town + "pasted second line third")]))
    expect("no notice", page.text("notices"), "")
    listing = group(b"two\nLFs\nin a line", b"2")
    page.open("lfs.dat", listing)
    notice = page.text("notices")
    says("the notice", notice, "holds LFs without a CR in front of them")
    expect("no claim that it was saved so", "was saved with LF line ends" in notice, False)
    type_into(page, 0, 1, "x", wipe=False).send_keys(Keys.ENTER)
    page.idle()
    expect("the LFs of another line kept", page.download("BBSLIST.DAT").split(b"\r\n")[0],
           b"two\nLFs\nin a line")


def grid_editing_mode(page, native):
    """F2 is the editing mode, where Home and End move the caret in the
    text; F2 again goes back to moving between cells. The toolbar is one
    stop of the Tab key, its buttons reached with the arrow keys. Marks
    and findings are in words for those who hear the page."""
    listing = group(b"Cornfield Exchange BBS", b"(319) 555-0188")
    page.reload()
    page.open("mode.dat", listing)
    keys = lambda *k: page.driver.switch_to.active_element.send_keys(*k)  # noqa: E731
    at = lambda: page.js(  # noqa: E731
        "const td = document.activeElement; return td.dataset.entry + ':' + td.dataset.field")
    page.cell(0, 1).click()
    keys(Keys.F2, Keys.HOME, "+1 ")
    expect("Home at the start of the text", page.js("return document.activeElement.textContent"),
           "+1 (319) 555-0188")
    expect("the mode said", page.text("grid-mode").startswith("Editing the cell"), True)
    keys(Keys.END, "!")
    expect("End at its end", page.js("return document.activeElement.textContent"),
           "+1 (319) 555-0188!")
    keys(Keys.F2, Keys.HOME)
    expect("F2 again: Home goes to the row's first cell", at(), "0:0")
    keys(Keys.ESCAPE)
    expect("the change in the other cell kept on leaving it", page.js(
        "return window.bbslistApp.test.close().asks"), True)
    page.idle()
    tabbable = page.js("""return [...document.querySelectorAll('[role=toolbar] button')]
                          .filter(b => b.tabIndex === 0 && !b.disabled).map(b => b.id)""")
    expect("the toolbar: one Tab stop", len(tabbable), 1)
    page.js("document.getElementById(arguments[0]).focus()", tabbable[0])
    keys(Keys.ARROW_RIGHT)
    moved = page.js("return document.activeElement.id")
    expect("the arrow moves along the toolbar", moved != tabbable[0] and moved != "", True)
    expect("the Tab stop follows", page.js(
        "return [...document.querySelectorAll('[role=toolbar] button')]"
        ".filter(b => b.tabIndex === 0).map(b => b.id)"), [moved])
    described = page.js("return document.querySelector('#entries td[data-field=\"0\"]')"
                        ".getAttribute('aria-description')")
    says("the cut cell in words", described or "", "drops", "BS")
    hold(page)
    type_into(page, 0, 2, "Ames").send_keys(Keys.ENTER)
    pending = page.js("return document.querySelector('#entries td[data-entry=\"0\"][data-field=\"2\"]')"
                      ".getAttribute('aria-description')")
    says("a change on its way in words", pending or "", "on its way")
    release(page)
    page.idle()


def a_long_list(page, native):
    """3,000 entries: every one in the table, drawn as it comes in sight; a
    text set and an entry deleted reach the parts the converter reads
    whole, as bbslist-import makes them of the whole list."""
    listing = b"".join(group(b"Board %04d" % i, b"(555) 010-%04d" % (i % 10000), b"Town")
                       for i in range(1, 3001))
    page.open("long.dat", listing)
    expect("every entry", len(page.cells()), 3000)
    cell = type_into(page, 2899, 2, "Far Town")
    cell.send_keys(Keys.ENTER)
    page.idle()
    edited = native.edited(listing, [set_edit(2900, 2, "Far Town")])
    expect("the list", page.download("BBSLIST.DAT"), edited)
    for k in range(6):
        part = native.edited(edited, [{"op": "delete", "entry": 1}] * (512 * k) +
                             [{"op": "delete", "entry": 513}] * max(0, 3000 - 512 * (k + 1)))
        expect(f"part {k + 1} after a text set", page.download(f"BBSLIST{k + 1}.DAT"), part)
    page.cell(9, 0).click()
    page.click("delete")
    shorter = native.edited(edited, [{"op": "delete", "entry": 10}])
    expect("the list after a delete", page.download("BBSLIST.DAT"), shorter)
    last = native.edited(shorter, [{"op": "delete", "entry": 1}] * 2560)
    expect("the last part after a delete", page.download("BBSLIST6.DAT"), last)
    expect("the 2,999th entry in sight", page.cells()[2998][0], "Board 3000")


def a_shortened_overlong_cell(page, native):
    """Typing over an overlong cell a text shorter than its field: the field
    holds exactly the text, the rest of the old line is dropped with a
    notice naming how much and what, and Undo brings it back. Filling the
    field keeps the rest behind it."""
    listing = group(b"Board", b"2", b"3", b"D" * 100)
    page.open("shorten.dat", listing)
    cell = page.cell(0, 3)
    cell.click()
    page.js("document.execCommand('selectAll'); document.execCommand('insertText', false, 'xy')")
    cell.send_keys(Keys.ENTER)
    page.idle()
    expect("the line", page.download("BBSLIST.DAT"),
           native.edited(listing, [{"op": "set", "entry": 1, "field": "line4", "text": "xy"}]))
    expect("the record holds what was typed", native.entries(page.download("BBSLIST.INF"))[0]["line4"],
           "xy")
    says("the notice", message(page), "entry 1, line4: the text is shorter than the field",
         "86 characters", "\u201cDDDD", "Undo brings the rest back")
    page.click("undo")
    expect("the rest back", page.download("BBSLIST.DAT"), listing)
    cell = page.cell(0, 3)
    cell.click()
    page.js("document.execCommand('selectAll');"
            "document.execCommand('insertText', false, 'xyzxyzxyzxyzxy')")
    cell.send_keys(Keys.ENTER)
    page.idle()
    expect("a text that fills the field keeps the rest", page.download("BBSLIST.DAT"),
           native.edited(listing, [set_edit(1, 3, "xyzxyzxyzxyzxy")]))


LOW_CONTRAST = """
    const rgb = (c) => (c.match(/[\\d.]+/g) || []).map(Number);
    const lum = ([r, g, b]) => [r, g, b].map((v) => {
      v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; })
      .reduce((s, v, i) => s + v * [0.2126, 0.7152, 0.0722][i], 0);
    const behind = (el) => {
      for (let e = el; e; e = e.parentElement) {
        const c = rgb(getComputedStyle(e).backgroundColor);
        if (c.length === 3 || c[3] > 0) return c.slice(0, 3);
      }
      return [255, 255, 255];
    };
    // An element drawn see-through mixes its text with what is behind it.
    const opacity = (el) => {
      let o = 1;
      for (let e = el; e; e = e.parentElement) o *= Number(getComputedStyle(e).opacity);
      return o;
    };
    const ratio = (a, b) => { const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p);
                              return (x + 0.05) / (y + 0.05); };
    const low = [];
    for (const el of document.querySelectorAll('body *')) {
      if (!el.getClientRects().length || el.closest('.spoken')) continue;
      const own = [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim());
      const parts = own ? [[null, getComputedStyle(el)]] : [];
      for (const pseudo of ['::before', '::after']) {
        const style = getComputedStyle(el, pseudo);
        if (style.content && style.content !== 'none' && style.content !== '""')
          parts.push([pseudo, style]);
      }
      for (const [pseudo, style] of parts) {
        const back = behind(el);
        const o = opacity(el);
        const ink = rgb(style.color).slice(0, 3).map((v, i) => o * v + (1 - o) * back[i]);
        const r = ratio(ink, back);
        if (r < 4.5) low.push((el.id || el.tagName) + (pseudo || '') + ' ' + r.toFixed(2));
      }
    }
    return low;"""


def contrast(page, native):
    """Every text on the page, pseudo-elements too, at a contrast of 4.5 : 1
    or more against what is behind it, from the computed styles, see-through
    elements mixed with what is behind them; so too while the table waits
    for the programs."""
    listing = group(b"Cornfield Exchange BBS", b"(319) 555-018812")
    page.open("contrast.dat", listing)
    expect("texts below 4.5 : 1", page.js(LOW_CONTRAST), [])
    type_into(page, 0, 2, "x").send_keys(Keys.ENTER)
    page.idle()
    hold(page)
    page.driver.find_element(By.ID, "undo").click()
    expect("the table waits", page.js(
        "return document.getElementById('entries').classList.contains('waiting')"), True)
    expect("texts below 4.5 : 1 while the table waits", page.js(LOW_CONTRAST), [])
    release(page)
    page.idle()


CASES = [start_state, example_list, fixtures, editing_keeps_other_lines, editing,
         typing_a_refused_character, typing_on_while_a_change_is_kept, one_tab_stop, open_while_a_cell_has_focus,
         repair_on_a_record_file, repairs_offer_what_the_import_can,
         blank_lines_between_entries_of_eight, files_that_are_no_list,
         save_too_soon, leaving_a_cell_early, bursts_with_enter, opening_is_undone,
         overlong_tail_kept, more_entries_than_the_converter_reads, a_huge_repair_says_why,
         the_same_file_again, sound_lists_are_not_alarmed, json_opens,
         keys_right_after_undo_and_an_open, a_refused_character_in_a_burst, closing_the_tab_asks,
         line_breaks_are_refused, grid_editing_mode, a_long_list, a_shortened_overlong_cell,
         contrast, no_network]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("native")
    parser.add_argument("--screenshot")
    parser.add_argument("--repair-screenshot")
    parser.add_argument("--entries-screenshot", help="600 entries at 400 px, near the end")
    parser.add_argument("--scrolled-screenshot", help="512 entries at 400 px, at entry 300")
    parser.add_argument("--only", help="run only cases whose name has this")
    options = parser.parse_args()
    url = "file://" + os.path.abspath(os.path.join(options.page, "index.html"))
    native = Native(os.path.abspath(options.native))
    downloads = tempfile.mkdtemp()
    page = Page(url, downloads)
    passed = failed = 0
    try:
        for case in CASES:
            if options.only and options.only not in case.__name__:
                continue
            try:
                if case is repairs_offer_what_the_import_can:
                    case(page, native, options.repair_screenshot)
                elif case is more_entries_than_the_converter_reads:
                    case(page, native, options.entries_screenshot)
                else:
                    case(page, native)
                passed += 1
                print(f"ok   {case.__name__}")
            except Exception as failure:  # a case that fails must not stop the rest
                failed += 1
                where = traceback.extract_tb(failure.__traceback__)
                line = next((f.lineno for f in reversed(where) if f.filename == __file__), "?")
                print(f"FAIL {case.__name__} (line {line}): {failure}")
        if options.scrolled_screenshot:
            listing = b"".join(group(b"Board %03d" % i, b"(555) 010-%04d" % i, b"Town")
                               for i in range(1, 513))
            page.open("scrolled.dat", listing)
            page.driver.set_window_size(400, 900)
            page.cell(299, 0).click()
            page.js("arguments[0].scrollIntoView({block: 'center'})", page.cell(299, 0))
            time.sleep(0.3)
            page.driver.save_screenshot(options.scrolled_screenshot)
            page.driver.set_window_size(1100, 900)
        if options.screenshot:
            listing = example().rstrip(b"\x1a")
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
