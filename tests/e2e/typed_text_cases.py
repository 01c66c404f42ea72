"""bbslist-import and bbslist-check on what today's editors and tools make
of a list: the example typed as paragraphs, CRs doubled by a second
conversion, Ctrl-Z padding from block-wise transfers, accents written
apart, byte order marks, JSON saved as UTF-16, Windows "ANSI" lists, and the
LF that the import writes for the glyph of byte 0Ah."""
import json
import os
import unicodedata

from harness import expect, expect_says, read, write
from import_cases import needs_import

EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples",
                       "BBSLIST.DAT")


def example_boards():
    with open(EXAMPLE, "rb") as f:
        lines = f.read().decode("cp437").split("\r\n")[:-1]
    return [lines[i:i + 8] for i in range(0, len(lines), 8)]


def warnings_of(stderr, kind_words):
    return [line for line in stderr.decode().splitlines() if kind_words in line]


def example_written_both_ways(runner, folder):
    """The example list as eight lines per entry comes back byte for byte,
    and so does the example with a blank line after each entry, read as
    entries of eight with blank lines between them: the check names that
    way, paragraphs, which would split board 2 at its empty field, are
    refused at that line, and read as lines the warning names the way."""
    if reason := needs_import(runner):
        return reason
    boards = example_boards()
    example = read(os.path.dirname(EXAMPLE), "BBSLIST.DAT").rstrip(b"\x1a")
    eight = "\n".join("\n".join(board) for board in boards) + "\n"
    run = runner.tool("import", folder, stdin=eight.encode("utf-8"))
    expect("eight lines: status and messages", (run.status, run.stderr), (0, b""))
    expect("eight lines: the example, but for its end mark", run.stdout, example)
    spaced = "".join("\r\n".join(board) + "\r\n\r\n" for board in boards).encode("cp437")
    write(folder, "BBSLIST.DAT", spaced)
    if runner.tools.get("check"):
        run = runner.tool("check", folder, ["--format", "json"])
        first = json.loads(run.stdout)[0]
        expect("check: the blank line first, and the shape",
               (first["kind"], first["line"], first["shape"]),
               ("blank-line-groups", 9, "blank-between"))
        expect_says("check: the import named", first["text"].encode(),
                    b"make the list with bbslist-import --blank-between")
    run = runner.tool("import", folder, ["--blank-between", "--output", "LIST.DAT", "BBSLIST.DAT"])
    expect("blank lines between: status and messages", (run.status, run.stderr),
           (0, b"bbslist-import: wrote 5 entries to LIST.DAT\n"))
    expect("blank lines between: the example, byte for byte", read(folder, "LIST.DAT"), example)
    run = runner.tool("import", folder, ["--paragraphs", "BBSLIST.DAT"])
    expect("paragraphs: refused, nothing written", (run.status, run.stdout), (1, b""))
    # Board 2's fourth line is empty: its blank line is line 13 of the text.
    expect_says("paragraphs: the empty field and the way", run.stderr,
                b"BBSLIST.DAT:13:1: error: line 13 is blank inside entry 2, where the list is "
                b"entries of eight lines with blank lines between them, and is its empty field")
    expect_says("paragraphs: the option", run.stderr, b"import the list with --blank-between")
    run = runner.tool("import", folder, ["BBSLIST.DAT"])
    expect("as lines: status", run.status, 0)
    expect_says("as lines: the warning names the way", run.stderr,
                b"BBSLIST.DAT:9:1: warning: line 9 is blank")
    expect_says("as lines: the option", run.stderr, b"import it with --blank-between")
    write(folder, "BBSLIST.DAT", example)
    expect("the example converts", runner.run(folder).status, 0)
    wanted = read(folder, "BBSLIST.INF")
    write(folder, "BBSLIST.DAT", read(folder, "LIST.DAT"))
    expect("the records of the example", (runner.run(folder).status, read(folder, "BBSLIST.INF")),
           (0, wanted))


def doubled_crs_in_every_encoding(runner, folder):
    """A CR LF list converted once more (CR CR LF) reads as its lines in every
    encoding, said once; the check says what the converter makes of it."""
    if reason := needs_import(runner):
        return reason
    lines = ["Z\u00fcrich", "(044) 555", "Z\u00fcrich", "", "9600", "x", "y", "z"]
    for encoding, args, codec, mark in (("utf-8", [], "utf-8", b""),
                                         ("cp437", ["--encoding", "cp437"], "cp437", b""),
                                         ("windows-1252", ["--encoding", "windows-1252"],
                                          "cp1252", b""),
                                         ("utf-16", [], "utf-16-le", b"\xff\xfe")):
        text = mark + "\r\r\n".join(lines).encode(codec) + "\r\r\n".encode(codec)
        run = runner.tool("import", folder, args, stdin=text)
        expect(f"{encoding}: status", run.status, 0)
        expect(f"{encoding}: the list", run.stdout,
               b"".join(line.encode("cp437") + b"\r\n" for line in lines))
        expect(f"{encoding}: told once", len(warnings_of(run.stderr, "CRs doubled")), 1)
    if not runner.tools.get("check"):
        return None
    write(folder, "BBSLIST.DAT", "\r\r\n".join(lines).encode("cp437") + b"\r\r\n")
    run = runner.tool("check", folder)
    expect("check: status", run.status, 1)
    expect_says("check: the CR CR LF", run.stdout,
                b"BBSLIST.DAT:1:7: warning: the line ends in CR CR LF")
    return None


def padding_marks_and_composed_forms(runner, folder):
    """Ctrl-Z padding of a transferred DOS list, byte order marks in every
    encoding, and accents written apart, as macOS writes them."""
    if reason := needs_import(runner):
        return reason
    dos = b"\xc9\xcd\xbb Z\x81rich\n(044) 555\n" + b"\x1a" * 93
    run = runner.tool("import", folder, ["--encoding", "cp437"], stdin=dos)
    expect("padded cp437: status", run.status, 0)
    expect("padded cp437: the list", run.stdout, b"\xc9\xcd\xbb Z\x81rich\r\n(044) 555\r\n")
    for encoding, args in (("utf-8", []), ("cp437", ["--encoding", "cp437"]),
                           ("windows-1252", ["--encoding", "windows-1252"])):
        run = runner.tool("import", folder, args, stdin=b"\xef\xbb\xbfAlpha\n")
        expect(f"byte order mark, {encoding}: the list", (run.status, run.stdout),
               (0, b"Alpha\r\n"))
        said = warnings_of(run.stderr, "byte order mark")
        expect(f"byte order mark, {encoding}: said where the encoding is not UTF-8",
               len(said), 0 if encoding == "utf-8" else 1)
    decomposed = unicodedata.normalize("NFD", "Crêperie Zürich Café\n")
    run = runner.tool("import", folder, stdin=decomposed.encode("utf-8"))
    expect("accents apart: status", run.status, 0)
    expect("accents apart: composed", run.stdout, "Crêperie Zürich Café\r\n".encode("cp437"))


def json_saved_as_utf16(runner, folder):
    """A dump's JSON saved by Windows as "Unicode", either byte order, is
    read as JSON with --from json, and refused as text without --from."""
    if reason := needs_import(runner):
        return reason
    good = '[\n  {"name": "Z\u00fcrich", "line2": "\u2554\u2550"}\n]\n'
    third = '  {"line2": "\u00e9\u00e9", "name": true}'
    bad = '[\n  {"name": "Z\u00fcrich"},\n' + third + '\n]\n'
    column = third.index('"name"') + 1  # in characters, which UTF-16 columns count
    place = f"<stdin>:3:{column}: error: entry 2: name must be a string"
    for codec, mark in (("utf-16-le", b"\xff\xfe"), ("utf-16-be", b"\xfe\xff")):
        run = runner.tool("import", folder, ["--from", "json"], stdin=mark + good.encode(codec))
        expect(f"{codec}: status", (run.status, run.stderr), (0, b""))
        expect(f"{codec}: the list", run.stdout, b"Z\x81rich\r\n\xc9\xcd\r\n" + b"\r\n" * 6)
        run = runner.tool("import", folder, ["--from", "json"], stdin=mark + bad.encode(codec))
        expect(f"{codec}: an error: status", run.status, 1)
        expect_says(f"{codec}: an error's place, in characters", run.stderr, place.encode())
        run = runner.tool("import", folder, stdin=mark + good.encode(codec))
        expect(f"{codec}: without --from", (run.status, run.stdout), (1, b""))
        expect_says(f"{codec}: without --from", run.stderr, b"import it with --from json")


def check_names_the_encoding(runner, folder):
    """A Windows "ANSI" list and a UTF-16 one each get one finding that names
    the import; a list the import made of JSON, with an LF inside a line, is
    not sent back to the import."""
    if not runner.tools.get("check"):
        return "no bbslist-check given"
    lines = ["Caf\u00e9 Z\u00fcrich", "(044) 555", "\u201cBest\u201d \u2013 24h", "", "9600",
             "", "", ""]
    write(folder, "BBSLIST.DAT", "\r\n".join(lines).encode("cp1252") + b"\r\n")
    run = runner.tool("check", folder)
    expect("Windows-1252: status", run.status, 1)
    expect("Windows-1252: one finding", len(run.stdout.splitlines()), 1)
    expect_says("Windows-1252: it names the import", run.stdout,
                b"BBSLIST.DAT:1:4: warning: byte E9 and the others beyond ASCII read as Windows "
                b"text (Windows-1252)")
    expect_says("Windows-1252: the remedy", run.stdout, b"bbslist-import --encoding windows-1252")
    write(folder, "BBSLIST.DAT", b"\xff\xfe" + "\r\n".join(lines).encode("utf-16-le"))
    run = runner.tool("check", folder, ["--format", "json"])
    expect("UTF-16: one finding, its kind", [f["kind"] for f in json.loads(run.stdout)],
           ["utf16"])
    if not runner.tools.get("import"):
        return None
    run = runner.tool("import", folder, ["--from", "json", "--output", "BBSLIST.DAT"],
                      stdin=b'[{"name": "Alpha\\nBeta"}]')
    expect("an LF in JSON: imported", (run.status, read(folder, "BBSLIST.DAT")[:11]),
           (0, b"Alpha\nBeta\r"))
    run = runner.tool("check", folder)
    expect("an LF in JSON: noted", run.status, 1)
    expect_says("an LF in JSON: as text", run.stdout, b"an LF inside the line")
    if b"bbslist-import" in run.stdout:
        raise AssertionError(f"the check sends an import's list back to it: {run.stdout!r}")
    return None


def utf16_without_its_mark(runner, folder):
    """UTF-16 saved without its byte order mark, in either order: the check
    and the import name it as such, never code page 437, and the import
    reads it with the encoding they name."""
    if reason := needs_import(runner):
        return reason
    lines = ["Z\u00fcrich BBS", "(044) 555-0123", "Z\u00fcrich", "", "33600", "x", "y", "z"]
    wanted = b"".join(line.encode("cp437") + b"\r\n" for line in lines)
    for codec, option in (("utf-16-le", "utf-16le"), ("utf-16-be", "utf-16be")):
        data = "\r\n".join(lines).encode(codec) + "\r\n".encode(codec)
        order = "little" if option.endswith("le") else "big"
        run = runner.tool("import", folder, stdin=data)
        expect(f"{codec}: refused", (run.status, run.stdout), (1, b""))
        expect(f"{codec}: named", run.stderr.decode(),
               f"<stdin>:1:1: error: the input is UTF-16 without a byte order mark, a NUL beside "
               f"each letter ({order}-endian): import it with --encoding {option}\n")
        run = runner.tool("import", folder, ["--encoding", option], stdin=data)
        expect(f"{codec}: read as named", (run.status, run.stdout), (0, wanted))
        write(folder, "BBSLIST.DAT", data)
        if runner.tools.get("check"):
            found = json.loads(runner.tool("check", folder, ["--format", "json"]).stdout)
            expect(f"{codec}: the check's one finding", [(f["kind"], f["count"]) for f in found],
                   [("utf16", 1 if order == "little" else 2)])
            expect_says(f"{codec}: the check names the import", found[0]["text"].encode(),
                        f"bbslist-import --encoding {option}".encode())
            if b"cp437" in found[0]["text"].encode():
                raise AssertionError(f"{codec}: the check names cp437")


ALL = [example_written_both_ways, doubled_crs_in_every_encoding,
       padding_marks_and_composed_forms, json_saved_as_utf16, check_names_the_encoding,
       utf16_without_its_mark]
