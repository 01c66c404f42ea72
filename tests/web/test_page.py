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
        page.cell(559, 0)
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


def contrast(page, native):
    """Every text on the page, pseudo-elements too, at a contrast of 4.5 : 1
    or more against what is behind it, from the computed styles."""
    listing = group(b"Cornfield Exchange BBS", b"(319) 555-018812")
    page.open("contrast.dat", listing)
    low = page.js("""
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
        const ratio = (a, b) => { const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p);
                                  return (x + 0.05) / (y + 0.05); };
        const low = [];
        for (const el of document.querySelectorAll('body *')) {
          if (!el.getClientRects().length) continue;
          const own = [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim());
          const parts = own ? [[null, getComputedStyle(el)]] : [];
          for (const pseudo of ['::before', '::after']) {
            const style = getComputedStyle(el, pseudo);
            if (style.content && style.content !== 'none' && style.content !== '""')
              parts.push([pseudo, style]);
          }
          for (const [pseudo, style] of parts) {
            const r = ratio(rgb(style.color).slice(0, 3), behind(el));
            if (r < 4.5) low.push((el.id || el.tagName) + (pseudo || '') + ' ' + r.toFixed(2));
          }
        }
        return low;""")
    expect("texts below 4.5 : 1", low, [])


CASES = [start_state, example_list, fixtures, editing_keeps_other_lines, editing,
         typing_a_refused_character, typing_on_while_a_change_is_kept, one_tab_stop, open_while_a_cell_has_focus,
         repair_on_a_record_file, repairs_offer_what_the_import_can,
         blank_lines_between_entries_of_eight, files_that_are_no_list,
         save_too_soon, leaving_a_cell_early, bursts_with_enter, opening_is_undone,
         overlong_tail_kept, more_entries_than_the_converter_reads, a_huge_repair_says_why,
         the_same_file_again, sound_lists_are_not_alarmed, json_opens, contrast, no_network]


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
