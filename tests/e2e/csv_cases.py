"""Lists kept in spreadsheets: bbslist-import --from csv on what Excel saves
(commas or semicolons, quotes across lines, empty cells, a header row or
none), the dump's own CSV coming back byte for byte through import,
converter and dump, and Python's csv module as the oracle of random
tables, whose cells must come back within the fields' capacities."""
import csv
import io
import json
import os
import random

from harness import CAPACITIES, expect, expect_says, read, write
from dump_cases import LABELS
from import_cases import needs_import, round_trip_each
from unicode_oracle import GLYPHS

NAMES = {",": "commas", ";": "semicolons", "\t": "tabs"}


def excel_forms(runner, folder):
    """Excel's "CSV" in the ANSI code page with commas or semicolons, and
    its "CSV UTF-8" with a byte order mark, a header row and none."""
    if reason := needs_import(runner):
        return reason
    rows = [["name", "line2", "line3", "line4", "line5"],
            ["Café Zürich", "(044) 555-0123", "Zürich, CH", "", "33600"],
            ["Cornfield Exchange", "(515) 555-0198", "Ames; IA", "", "9600"]]
    wanted = b"".join(("\r\n".join(row[:5] + [""] * 3) + "\r\n").encode("cp437")
                      for row in rows[1:])
    for what, delimiter, codec, mark, args in (
            ("comma, Windows-1252", ",", "cp1252", b"", ["--encoding", "windows-1252"]),
            ("semicolon, Windows-1252", ";", "cp1252", b"", ["--encoding", "windows-1252"]),
            ("comma, CSV UTF-8", ",", "utf-8", b"\xef\xbb\xbf", [])):
        text = io.StringIO()
        csv.writer(text, delimiter=delimiter, lineterminator="\r\n").writerows(rows)
        run = runner.tool("import", folder, ["--from", "csv"] + args,
                          stdin=mark + text.getvalue().encode(codec))
        expect(f"{what}: status", run.status, 0)
        expect(f"{what}: how it was read, in one warning", run.stderr.decode().splitlines(),
               [f"<stdin>:1:1: warning: read as CSV: {NAMES[delimiter]} separate the cells, as "
                "the first rows hold them in the same number (--separator chooses another); "
                "row 1 names the columns, and is no entry (--no-header makes it entry 1)"])
        expect(f"{what}: the list", run.stdout, wanted)
        headless = io.StringIO()
        csv.writer(headless, delimiter=delimiter, lineterminator="\n").writerows(rows[1:])
        run = runner.tool("import", folder, ["--from", "csv"] + args,
                          stdin=mark + headless.getvalue().encode(codec))
        expect(f"{what}, no header row: the list", (run.status, run.stdout), (0, wanted))
    run = runner.tool("import", folder, ["--from", "csv"],
                      stdin=b'name,line2\r\n"two\r\nlines",x\r\n')
    expect("quotes across lines: status", run.status, 1)
    expect_says("quotes across lines", run.stderr,
                b"<stdin>:2:5: error: entry 1, name: a line break inside the cell")
    return None


def csv_needs_from_csv(runner, folder):
    """CSV whose first row names the fields, given without --from, is
    refused with a hint and never becomes lines; the example list, whose
    lines hold commas, is no CSV to the import."""
    if reason := needs_import(runner):
        return reason
    write(folder, "BBSLIST.DAT", b"the old list\r\n")
    run = runner.tool("import", folder, ["--output", "BBSLIST.DAT"],
                      stdin=b"name,line2,line3\r\nAlpha,1,\"Portland, OR\"\r\n")
    expect("status and the list", (run.status, read(folder, "BBSLIST.DAT")),
           (1, b"the old list\r\n"))
    expect_says("the hint", run.stderr, b"import it with --from csv")
    example = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples",
                           "BBSLIST.DAT")
    with open(example, "rb") as f:
        listing = f.read()
    run = runner.tool("import", folder, ["--encoding", "cp437"], stdin=listing)
    expect("the example: no hint", (run.status, run.stderr), (0, b""))
    return None


def dump_csv_round_trip(runner, folder):
    """Every record file the converter makes, dumped as CSV with commas or
    with semicolons, imported, converted and dumped again, gives the same
    CSV byte for byte and the same record file; Python's csv module reads
    each dump's cells as the texts of the records, control bytes as their
    glyphs. A record that holds an LF, which the CSV shows as its glyph, is
    refused by the import, as the dump says."""
    if reason := needs_import(runner):
        return reason
    def holds_lf(first):
        records = json.loads(runner.dump(first, ["--format", "json"]).stdout)
        return any("\n" in text for record in records for key, text in record.items()
                   if key != "value")

    for separator in (",", ";"):
        args = ["--separator", separator]

        def same_csv(what, dumped, again):
            what = f"{what}, {separator!r}"
            expect(f"{what}: the CSV", runner.dump(again, ["--format", "csv", *args]).stdout,
                   dumped)
            records = json.loads(runner.dump(again, ["--format", "json"]).stdout)
            text = dumped.decode("utf-8")
            expect(f"{what}: a byte order mark", text[:1], "\ufeff")
            rows = list(csv.reader(io.StringIO(text[1:], newline=""), delimiter=separator))
            expect(f"{what}: the header row", rows[0], LABELS)
            expect(f"{what}: the rows, as Python's csv module reads them", rows[1:],
                   [[glyphs(record[label]) for label in LABELS] for record in records])
        # The second separator on fewer random lists: what differs is only
        # the separator.
        round_trip_each(runner, folder, "csv", same_csv, args, 20 if separator == "," else 5,
                        refused=holds_lf)
    return None


def glyphs(text):
    """`text` with each control character as the glyph an MS-DOS screen
    shows for it, as the dump writes a cell."""
    return "".join(GLYPHS[ord(c) - 1] if 0 < ord(c) < 32 else GLYPHS[31] if ord(c) == 127
                   else c for c in text)


def first_rows(runner, folder):
    """How the first row is read, said in each case: the fields' names, a
    person's own words for the columns, Excel's sep= line, names with both
    separators between them, and Excel's "Unicode Text" (UTF-16 with tabs),
    each against the list the import makes and the option that chooses."""
    if reason := needs_import(runner):
        return reason
    rows = [["The Lighthouse BBS", "(503) 555-0142", "Portland, OR"],
            ["Cornfield Exchange", "(515) 555-0198", "Ames, IA"]]
    entries = b"".join(("\r\n".join(row + [""] * 5) + "\r\n").encode("cp437") for row in rows)
    own = ["Board", "Phone", "City"]
    first = ("\r\n".join(own + [""] * 5) + "\r\n").encode("cp437")

    def table(header, delimiter=",", lead=""):
        text = io.StringIO()
        text.write(lead)
        csv.writer(text, delimiter=delimiter, lineterminator="\r\n").writerows(
            ([header] if header else []) + rows)
        return text.getvalue()
    cases = [
        ("the fields' names", [], table(LABELS[:3]).encode(), entries,
         "row 1 names the columns, and is no entry"),
        ("own words: entry 1, with the ways to choose", [], table(own).encode(), first + entries,
         'row 1, "Board", "Phone", "City", is read as entry 1, but its cells could name the '
         "columns: with --header"),
        ("own words with --header", ["--header"], table(own).encode(), entries, None),
        ("own words with --no-header", ["--no-header"], table(own).encode(), first + entries,
         None),
        ("a first column ID", [], table(["ID"] + LABELS[:2]).encode(), b"",
         'row 1, column 1: "ID" names no field'),
        ("Excel's sep= line", [], table(own, ";", "sep=;\r\n").encode(), first + entries,
         "the first line, sep=;, makes semicolons the separator, and is no row"),
        ("names with ; and , between them", [],
         ("name;line2,line3\r\n" + table(None, ";")).encode(), entries,
         "row 1 names the columns, with both commas and semicolons between the names"),
        ("Excel's Unicode Text: UTF-16 with tabs", [],
         b"\xff\xfe" + table(LABELS[:3], "\t").encode("utf-16-le"), entries,
         "tabs separate the cells"),
    ]
    for what, args, data, wanted, words in cases:
        run = runner.tool("import", folder, ["--from", "csv"] + args, stdin=data)
        expect(f"{what}: status and list", (run.status, run.stdout), (1 if not wanted else 0, wanted))
        if words:
            expect_says(what, run.stderr, words.encode())
        else:
            expect(f"{what}: nothing guessed to say", [l for l in run.stderr.split(b"\n")
                                                      if b"row 1" in l], [])
    return None


def random_tables_against_pythons_csv(runner, folder):
    """Random tables written by Python's csv module with commas, semicolons
    or tabs, Excel's sep= line before some, blank rows among and after the
    rows, and rows ended by CR LF, LF, a CR alone or CR CR LF: each cell comes
    back, as Python's csv module reads it from the same text (whose rows of
    no text the import skips), within its field's capacity."""
    if reason := needs_import(runner):
        return reason
    rng = random.Random(4180)
    alphabet = list("abcXYZ 019,;\"'-") + ["Ä", "é", "ß", "╔", "═", "½", "☺"]
    tables = 0
    for case in range(int(os.environ.get("BBSLIST_CSV_CASES", "60"))):
        header = rng.random() < 0.5
        columns = rng.randint(1, 8)
        delimiter = rng.choice([",", ";", "\t"])
        sep_line = rng.random() < 0.25
        # As spreadsheets save them: every row of the same cells. A table
        # whose rows of one cell, or whose one row without a header, hold
        # another separator could be read either way; without a sep= line it
        # is left out.
        cells = (alphabet if sep_line or (header and columns > 1)
                 else [c for c in alphabet if c not in ",;" or c == delimiter])
        rows = [["".join(rng.choice(cells) for _ in range(rng.choice([0, 1, 5, 30, 90])))
                 for _ in range(columns)] for _ in range(rng.randint(1, 12))]
        labels = rng.sample(LABELS, columns) if header else LABELS[:columns]
        if not header and rows[0][0].strip().lower() in LABELS:
            rows[0][0] = "x"
        ending = rng.choice(["\r\n", "\n", "\r", "\r\r\n"])
        text = io.StringIO()
        if sep_line:
            text.write("sep=" + delimiter + ending)
        writer = csv.writer(text, delimiter=delimiter, lineterminator=ending)
        if header:
            writer.writerow(labels)
        for row in rows:
            writer.writerow(row)
            if rng.random() < 0.2:
                text.write(ending * rng.randint(1, 2))
        text.write(ending * rng.choice([0, 0, 1, 3]))
        data = text.getvalue()
        # A table of no text makes no list over one that has some.
        if os.path.exists(os.path.join(folder, "BBSLIST.DAT")):
            os.remove(os.path.join(folder, "BBSLIST.DAT"))
        run = runner.tool("import", folder, ["--from", "csv", "--output", "BBSLIST.DAT"],
                          stdin=data.encode("utf-8"))
        expect(f"table {case}: status", (run.status, [l for l in run.stderr.split(b"\n")
                                                       if b"error" in l]), (0, []))
        expect(f"table {case}: conversion", runner.run(folder).status, 0)
        records = json.loads(runner.dump(folder, ["--format", "json"]).stdout)
        body = data.split(ending, 1)[1] if sep_line else data
        # A row of no text is skipped; Python writes a row of one empty cell
        # as a quoted one, which is text.
        oracle = [row for row in csv.reader(io.StringIO(body, newline=""), delimiter=delimiter)
                  if any(cell.strip(" \t") for cell in row) or row == [""]][1 if header else 0:]
        expect(f"table {case}: entries", len(records), max(len(oracle), 1))
        for r, (record, row) in enumerate(zip(records, oracle)):
            for c, cell in enumerate(row):
                label = labels[c]
                capacity = CAPACITIES[LABELS.index(label)]
                wanted = cell[:capacity].replace("☺", "\x01")
                expect(f"table {case}, row {r + 1}, column {c + 1}", record[label], wanted)
        tables += 1
    print(f"     csv: {tables} random tables against Python's csv module")
    return None


ALL = [excel_forms, csv_needs_from_csv, dump_csv_round_trip, first_rows,
       random_tables_against_pythons_csv]
