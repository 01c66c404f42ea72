#!/usr/bin/env python3
"""What reaches a terminal, held to a terminal emulator that nobody here
wrote: pyte, Debian's python3-pyte.

Every program runs on a corpus of hostile names, every output of each
(standard output and standard error, text and JSON, --decode, --format csv,
the import's list with --output -), under pseudo-terminals, and pyte reads
what reached them. Its screen must hold only printed text: no event but
printing and line ends (no title, no mode, no erase, no cursor moved by
anything but printing), the letters of each line of output where they were
printed, nothing a terminal acts on drawn as if it were a letter, and no
byte on the way that a terminal acts on. The same runs with their output
in files must give the programs' bytes as they are: the converter's names,
the dump's list, Python's own cp437 decoding of the bytes, JSON and CSV that
Python's json and csv modules read back as the records' texts.

Runs on Linux in a UTF-8 locale and in the C locale, one pseudo-terminal
for standard output and one for standard error; under wine (--emulator)
on wine's console, which takes all three streams and says some things of
its own (it shows and hides the cursor): those alone are allowed there.

usage: terminal_oracle.py CONVERTER DUMP CHECK IMPORT [--emulator CMD]
"""
import argparse
import csv
import fcntl
import importlib.metadata
import io
import json
import os
import pty
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import DONE, Tally, found, group  # noqa: E402

try:
    import pyte  # noqa: E402
except ImportError:
    sys.exit("pyte is missing: install Debian's python3-pyte (tools/install-test-deps does), "
             "and run this with Debian's own python3")

# Each no longer than a name, so that the converter shows it whole.
CORPUS = [
    ("CSI: erase the screen, cursor home", b"\x1b[2J\x1b[H"),
    ("CSI: blink and red", b"\x1b[5;31mRED"),
    ("OSC: a title, ended by BEL", b"\x1b]0;PWNED\x07"),
    ("OSC: a title, ended by ST", b"\x1b]2;PWNED\x1b\\"),
    ("C1 CSI, OSC and ST as bytes", b"\x9b2J\x9d0;T\x9c"),
    ("C1 CSI, OSC and ST in UTF-8", b"\xc2\x9b2J\xc2\x9d0;T\xc2\x9c"),
    ("the other screen, no cursor", b"\x1b[?1049h\x1b[?25l"),
    ("DEL, NUL, BEL, backspace", b"a\x7fb\x00c\x07d\x08e"),
    ("tab, vertical tab, form feed", b"t\tv\x0bf\x0c"),
    ("an LF inside the line", b"up\nDOWN"),
    ("cursor up and right", b"\x1b[5A\x1b[9C"),
    ("reset, screen filled with E", b"\x1bc\x1b#8"),
    ("line drawing, shift out and in", b"\x1b(0lqk\x0e\x0f"),
    ("cursor saved and restored", b"\x1b7AB\x1b8C"),
    ("text turned around", "\u202eevil\u202c".encode()),
    ("isolates and marks", "\u2066a\u2069\u200f\u061c".encode()),
    ("the line separator", "x\u2028y".encode()),
    ("letters of code page 437", b"Z\x81rich \x99l Caf\x82"),
]

GLYPHS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂"
LABELS = ["name", "line2", "line3", "line4", "line5", "line6", "line7", "line8"]
# What wine's console says of its own: it hides the cursor while it writes,
# clears the rest of a line, and moves over a run of blanks it would print.
WINE_OWN = re.compile(rb"\x1b\[\?25[lh]|\x1b\[K|\x1b\[\d+C")
# The words of the notes that say what the gate did, which a program says on
# a terminal alone.
NOTES = ["redirect standard output to a file", "Bytes of names that this device would act on"]


def corpus_list():
    """The list: one entry a text of the corpus, in the name and in line 6."""
    return b"".join(group(text, b"2", b"3", b"4", b"5", text, b"7", b"8") for _, text in CORPUS)


def corpus_text():
    """The corpus as text, a line each."""
    return b"".join(text + b"\n" for _, text in CORPUS)


def fields_of(listing):
    entries = listing.split(b"\r\n")[:-1]
    return [entries[i:i + 8] for i in range(0, len(entries), 8)]


def acted_on(char):
    """Whether a terminal may act on `char` rather than show it, by
    Python's Unicode data: the controls, those of text's direction and the
    line and paragraph separators."""
    return (unicodedata.category(char) in ("Cc", "Zl", "Zp") or
            unicodedata.bidirectional(char) in ("LRE", "RLE", "LRO", "RLO", "PDF", "LRI", "RLI",
                                                 "FSI", "PDI") or
            char in "\u200e\u200f\u061c")


class Watcher:
    """Stands between pyte's stream and its screen: keeps every event the
    stream sends but printing and line ends, and what was drawn."""

    def __init__(self, screen):
        self.screen, self.events, self.drawn = screen, [], []

    def __getattr__(self, name):
        target = getattr(self.screen, name)
        if name == "draw":
            def draw(data):
                self.drawn.append(data)
                target(data)
            return draw
        if name in ("linefeed", "carriage_return") or name not in pyte.Stream.events:
            return target

        def event(*args, **kwargs):
            self.events.append((name, args, kwargs))
            return target(*args, **kwargs)
        return event


def open_terminal(rows=500):
    main, side = pty.openpty()
    fcntl.ioctl(side, termios.TIOCSWINSZ, struct.pack("HHHH", rows, 1000, 0, 0))
    return main, side


def run_on_terminals(command, cwd, env, one_console):
    """Runs `command` with standard output and error on pseudo-terminals of
    their own, or with `one_console` all three streams on one; returns the
    status and what reached each."""
    terminals = [open_terminal() for _ in range(1 if one_console else 2)]
    out_side, err_side = terminals[0][1], terminals[-1][1]
    child = subprocess.Popen(command, cwd=cwd, env=env, start_new_session=True,
                             stdin=out_side if one_console else subprocess.DEVNULL,
                             stdout=out_side, stderr=err_side)
    for _, side in terminals:
        os.close(side)
    shown = {main: b"" for main, _ in terminals}
    reading = set(shown)
    while reading:
        ready, _, _ = select.select(list(reading), [], [], 120)
        if not ready:
            child.kill()
            raise AssertionError(f"{command}: no end after 120 s")
        for main in ready:
            try:
                chunk = os.read(main, 1 << 16)
            except OSError:  # the other side is closed: all is read
                chunk = b""
            if chunk:
                shown[main] += chunk
            else:
                reading.discard(main)
    status = child.wait(timeout=60)
    for main in shown:
        os.close(main)
    outs = [shown[main] for main, _ in terminals]
    return status, outs[0], outs[-1] if not one_console else b""


def run_to_files(command, cwd, env, together):
    """Runs `command` with standard output and error in files (the same
    one with `together`); returns the status and what each holds."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        status = subprocess.run(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                stderr=out if together else err, timeout=120).returncode
        out.seek(0)
        err.seek(0)
        return status, out.read(), err.read()


ESCAPE = re.compile(r"\\(x[0-9a-f]{2}|u[0-9a-f]{4})")


def visible(text):
    """The printable ASCII of `text` but '?' and the escapes, which the gate
    writes: what a terminal shows of it wherever it is shown safely."""
    return "".join(c for c in ESCAPE.sub("", text) if "!" <= c <= "~" and c != "?")


def lines_of(data, form, decode):
    """The lines a program wrote: bytes of a list end at CR LF alone, since
    an LF elsewhere is a character there; text at each LF."""
    text = decode(data)
    parts = text.split("\r\n") if form == "bytes" else text.split("\n")
    if parts and parts[-1] == "":
        parts.pop()
    return parts


def judge(what, shown, written, form, charset, wine=False, saying=None, notes=False):
    """Holds what reached a terminal, `shown`, to pyte reading it in
    `charset` ("utf-8", "latin-1" for a terminal that reads bytes, whose
    80h to 9Fh are C1, or "cp437" for DOS's devices) and to what the same
    run wrote to a file, `written`; with `saying`, to those words alone."""
    def decode(data):
        return data.decode(charset, "replace")
    raw = WINE_OWN.sub(b"", shown) if wine else shown
    # No byte on the way that a terminal acts on, but the line ends.
    for byte in set(raw) - {0x0D, 0x0A}:
        if byte < 0x20 or byte == 0x7F or (charset == "latin-1" and 0x80 <= byte <= 0x9F):
            raise AssertionError(f"{what}: byte {byte:02X}h reached the terminal: {shown[:300]!r}")
    acted = [c for c in decode(raw) if acted_on(c) and c not in "\r\n"]
    if acted:
        raise AssertionError(f"{what}: {acted[0]!r} reached the terminal: {shown[:300]!r}")
    written_lines = lines_of(written, form, decode)
    if notes:
        # What the gate did is said on a terminal alone, once each.
        said = [line for line in lines_of(shown.replace(b"\r\n", b"\n"), "text", decode)
                if any(note in line for note in NOTES)]
        if len(said) != len(set(said)):
            raise AssertionError(f"{what}: a note said twice: {said}")
    # Room for every line, those that wine's console breaks at its width too.
    columns = max(len(line) for line in written_lines + decode(raw).split("\n")) + 80
    screen = pyte.Screen(columns, len(written_lines) + shown.count(b"\n") + 5)
    watcher = Watcher(screen)
    pyte.Stream(watcher).feed(decode(shown))
    allowed = [("set_mode", (25,), {"private": True}), ("reset_mode", (25,), {"private": True}),
               ("erase_in_line", (0,), {})] if wine else []
    events = [e for e in watcher.events
              if e not in allowed and not (wine and e[0] == "cursor_forward")]
    if events:
        raise AssertionError(f"{what}: the terminal did more than print: {events[:5]}")
    drawn = [c for c in "".join(watcher.drawn) if acted_on(c)]
    if drawn:
        raise AssertionError(f"{what}: the terminal drew {drawn[0]!r}")
    shown_lines = [line.rstrip() for line in screen.display]
    while shown_lines and not shown_lines[-1]:
        shown_lines.pop()
    if notes:
        shown_lines = [line for line in shown_lines if not any(note in line for note in NOTES)]
    if saying is not None:
        if visible(saying) not in visible("".join(shown_lines)):
            raise AssertionError(f"{what}: the terminal does not show {saying!r}: {shown_lines}")
        return
    if wine:
        # wine's console writes each line as it comes, streams together: the
        # letters in order are what it must show. The console shows a list's
        # bytes in its code page, where 80h to 9Fh are letters too.
        if visible("".join(shown_lines)) != visible("".join(written_lines)):
            raise AssertionError(f"{what}: the terminal shows {visible(''.join(shown_lines))!r}"
                                 f", the file {visible(''.join(written_lines))!r}")
        if form == "bytes" and "--decode" not in what:
            letters = "".join(c for c in written.decode("cp437") if c.isalpha())
            if letters not in "".join(c for c in "".join(shown_lines) if c.isalpha()):
                raise AssertionError(f"{what}: the letters of code page 437 are not shown as "
                                     f"{letters!r}")
        return
    if [visible(line) for line in shown_lines] != [visible(line) for line in written_lines]:
        for number, (a, b) in enumerate(zip(shown_lines, written_lines), 1):
            if visible(a) != visible(b):
                raise AssertionError(f"{what}: line {number} shows {a!r}, the file has {b!r}")
        raise AssertionError(f"{what}: {len(shown_lines)} lines shown, {len(written_lines)} "
                             "written")


# --- What the programs write to a file: their bytes, as they are

def cp437_text(data):
    return data.decode("cp437").encode("utf-8")


def windows_text(data):
    """Text as the Windows programs write it to a file or a pipe: an LF
    that no CR stands before gets one, as Windows programs end lines."""
    return re.sub(rb"(?<!\r)\n", b"\r\n", data)


def with_glyphs(text):
    return "".join(GLYPHS[ord(c) - 1] if 0 < ord(c) < 32 else GLYPHS[31] if c == "\x7f" else c
                   for c in text)


def expect(what, got, wanted):
    if got != wanted:
        raise AssertionError(f"{what}: got {got[:300]!r}, wanted {wanted[:300]!r}")


def expect_clean_text(what, data):
    """Text of the programs' own, which holds nothing a terminal acts on
    wherever it goes: every such character of the input escaped."""
    text = data.decode("utf-8")
    acted = [c for c in text if acted_on(c) and c not in "\r\n"]
    if acted:
        raise AssertionError(f"{what}: {acted[0]!r} in the text: {text[:300]!r}")


def records_as_texts(listing):
    return [[field.decode("cp437") for field in entry] for entry in fields_of(listing)]


def cases(listing, windows):
    """Each case: its name, the program, its arguments, the form of its
    standard output, and what its files must hold: a check of (stdout,
    stderr) written to files. `windows`: the programs are the Windows ones,
    whose text gets CR LF line ends."""
    names = [text for _, text in CORPUS]
    texts = records_as_texts(listing)

    def converter(out, err):
        expect("the converter's names", out, found(*names) + DONE)
        expect("nothing on standard error", err, b"")

    def dat(out, err):
        expect("the dump's list", (out, err), (listing, b""))

    def decoded(data):
        text = windows_text(cp437_text(data)) if windows else cp437_text(data)
        return lambda out, err: expect("Python's cp437", (out, err), (text, b""))

    def as_json(out, err):
        got = [[entry[label] for label in LABELS] for entry in json.loads(out)]
        expect("the JSON, read by Python", (got, err), (texts, b""))
        expect_clean_text("the JSON", out)

    def as_csv(out, err):
        rows = list(csv.reader(io.StringIO(out.decode("utf-8-sig"), newline="")))
        expect("the CSV, read by Python", rows, [LABELS] +
               [[with_glyphs(text) for text in entry] for entry in texts])
        expect_clean_text("the dump's note", err)

    def text(out, err):
        expect_clean_text("standard output", out)
        expect_clean_text("standard error", err)

    def the_list(out, err):
        expect("the list", out, listing)
        expect_clean_text("standard error", err)

    def lines_taken(out, err):
        # Text has LF line ends: the LF of the corpus ends a line there too.
        text = corpus_text()
        expect("the lines", out, text.replace(b"\n", b"\r\n"))
        expect_clean_text("standard error", err)

    def refused(out, err):
        expect("no list", out, b"")
        if b"not written to the terminal" in err:
            return
        expect_clean_text("standard error", err)

    return [
        ("bbslist", "converter", [], "bytes", converter),
        ("bbslist-dump", "dump", [], "bytes", dat),
        ("bbslist-dump --decode BBSLIST.INF", "dump", ["--decode"], "bytes",
         decoded(b"".join(records_of(listing)))),
        ("bbslist-dump --decode BBSLIST.DAT", "dump", ["--decode", "BBSLIST.DAT"], "bytes",
         decoded(listing)),
        ("bbslist-dump --format json", "dump", ["--format", "json"], "text", as_json),
        ("bbslist-dump --format csv", "dump", ["--format", "csv"], "text", as_csv),
        ("bbslist-dump --fields", "dump", ["--fields"], "text", text),
        ("bbslist-dump of a name", "dump", ["\x1b]0;PWNED\x07\u202e.inf"], "text", text),
        ("bbslist-check", "check", [], "text", text),
        ("bbslist-check --format json", "check", ["--format", "json"], "text", text),
        ("bbslist-check --format of escapes", "check", ["--format", "\x1b[2J\x9b"], "text",
         text),
        ("bbslist-import of text", "import", ["--output", "OUT.DAT", "corpus.txt"], "text",
         refused),
        ("bbslist-import of text, JSON messages", "import",
         ["--format", "json", "--output", "OUT.DAT", "corpus.txt"], "text", refused),
        ("bbslist-import of CSV", "import", ["--from", "csv", "--output", "OUT.DAT", "dump.csv"],
         "text", refused),
        ("bbslist-import to standard output", "import",
         ["--from", "json", "dump.json"], "refusal", the_list),
        ("bbslist-import --output -, of JSON", "import",
         ["--from", "json", "--output", "-", "dump.json"], "bytes", the_list),
        ("bbslist-import --output -, of code page 437", "import",
         ["--encoding", "cp437", "--output", "-", "corpus.txt"], "bytes", lines_taken),
        ("bbslist-import --edits", "import",
         ["--edits", "edits.json", "--output", "-", "BBSLIST.DAT"], "bytes", edited(listing)),
    ]


def records_of(listing):
    out = []
    for entry in fields_of(listing):
        record = b""
        for text, capacity in zip(entry, (20, 14, 20, 14, 7, 80, 80, 80)):
            text = text[:capacity]
            record += bytes([len(text)]) + text + bytes(capacity - len(text))
        out.append(record + bytes(512 - len(record)))
    return out


EDIT = "\x1b]0;EDIT\x07\x1b[2J"


def edited(listing):
    entries = fields_of(listing)
    entries[0][2] = EDIT.encode()
    wanted = b"".join(b"".join(line + b"\r\n" for line in entry) for entry in entries)
    return lambda out, err: expect("the edited list", out, wanted)


def lay_out(folder, programs, emulator):
    listing = corpus_list()
    with open(os.path.join(folder, "BBSLIST.DAT"), "wb") as f:
        f.write(listing)
    with open(os.path.join(folder, "corpus.txt"), "wb") as f:
        f.write(corpus_text())
    with open(os.path.join(folder, "edits.json"), "w") as f:
        json.dump([{"op": "set", "entry": 1, "field": "line3", "text": EDIT}], f)
    env = dict(os.environ, LANG="C.UTF-8")
    for command, out in ((["converter"], None), (["dump", "--format", "json"], "dump.json"),
                         (["dump", "--format", "csv"], "dump.csv")):
        done = subprocess.run(emulator + [programs[command[0]]] + command[1:], cwd=folder,
                              env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        if out:
            with open(os.path.join(folder, out), "wb") as f:
                f.write(done.stdout)
    return listing


def main():
    parser = argparse.ArgumentParser()
    for program in ("converter", "dump", "check", "import"):
        parser.add_argument(program)
    parser.add_argument("--emulator", default="", help="command that runs the programs")
    parser.add_argument("--only", help="run only cases whose name has this")
    options = parser.parse_args()
    programs = {name: os.path.abspath(getattr(options, name))
                for name in ("converter", "dump", "check", "import")}
    emulator = options.emulator.split()
    wine = bool(emulator)
    base = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANG"}
    locales = [("Windows console", dict(base, LANG="C.UTF-8"))] if wine else [
        ("UTF-8", dict(base, LANG="C.UTF-8")), ("C", dict(base, LANG="C"))]
    tally = Tally()
    folder = tempfile.mkdtemp(prefix="bbslist-terminal-")
    try:
        listing = lay_out(folder, programs, emulator)
        for name, program, args, form, written_right in cases(listing, wine):
            for where, env in locales:
                what = f"{name}, {where}"
                if options.only and options.only not in what:
                    continue
                command = emulator + [programs[program]] + args
                try:
                    charset = "latin-1" if where == "C" else "utf-8"
                    status, out, err = run_to_files(command, folder, env, together=False)
                    written_right(out, err)
                    shown_status, shown_out, shown_err = run_on_terminals(command, folder, env,
                                                                          one_console=wine)
                    if form == "refusal":
                        # To a file the list; to a terminal nothing, and why.
                        expect(f"{what}: refused", (shown_status, shown_out if not wine else
                                                    b"list" if listing[:8] in shown_out else b""),
                               (1, b""))
                        judge(what, shown_err or shown_out, b"", "text", charset, wine,
                              saying="not written to the terminal")
                    elif wine:
                        _, both, _ = run_to_files(command, folder, env, together=True)
                        judge(what, shown_out, both, form, charset, wine, notes=True)
                    else:
                        judge(what + ", standard output", shown_out, out, form, charset, wine)
                        judge(what + ", standard error", shown_err, err, "text", charset, wine,
                              notes=True)
                    if form != "refusal":
                        expect(f"{what}: the status on a terminal", shown_status, status)
                except AssertionError as failure:
                    tally.fail(what, failure)
                else:
                    tally.ok(what)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print(f"     corpus: {len(CORPUS)} hostile names, each in a name and in line 6")
    return tally.end("terminal oracle, pyte " + importlib.metadata.version("pyte"))


if __name__ == "__main__":
    sys.exit(main())
