"""bbslist-import and bbslist-check on lists as people really write them:
typed in a UTF-8 editor with a blank line between the boards, accents and
typographic punctuation; old lists that lost their CRs; Windows texts in
Windows-1252 or UTF-16; the glyphs an MS-DOS screen shows."""
import json
import os
import re

from harness import expect, expect_says, group, read, record, write
from import_cases import needs_import
from dump_cases import LABELS
from cases import ALPHA

# Fifteen boards, typed as the user of the report typed them.
BOARDS = [
    ["The Lighthouse BBS", "(503) 555-0142", "Portland, OR", "(503) 555-0143", "14400",
     "Sysop: Jo Ames", "FidoNet 1:105/42", "Open 24 hours"],
    ["São Paulo Online", "+55 11 5555-01", "São Paulo", "+55 11 5555-02", "28800",
     "“Conversa” – the Brazilian echoes"],
    ["Łódź Underground", "+48 42 555 01", "Łódź", "+48 42 555 02", "9600",
     "Sysop: Paweł Nowak"],
    ["Zürich Exchange", "(044) 555-0123", "Zürich, Schweiz", "(044) 555-0124", "33600",
     "╔═══ Türen, Spiele ═══╗", "Sysop: Jürg Müller", "FidoNet 2:301/10"],
    ["Telnet Palace", "telnet://bbs.example.org:23", "Internet", "none", "-",
     "No modem — telnet only…"],
    ["Cornfield Exchange", "(515) 555-0199", "Ames, IA"],
    ["Midnight Oil", "(216) 555-0177", "Cleveland, OH", "(216) 555-0178", "14400",
     "Programming echoes: C, Pascal and assembler for the 8086, 80286 and 80386 machines"],
    ["Byte Harbor", "(904) 555-0111", "Jacksonville, FL"],
    ["Northern Lights", "(907) 555-0188", "Anchorage, AK", "(907) 555-0189", "2400",
     "Ham radio"],
    ["Desert Node", "(520) 555-0155", "Tucson, AZ"],
    ["Lake Superior BBS", "(218) 555-0166", "Duluth, MN"],
    ["Downeast Data", "(207) 555-0133", "Bangor, ME", "(207) 555-0134", "2400", "QWK mail"],
    ["Crêperie Bretonne", "+33 2 55 55 01", "Quimper", "+33 2 55 55 02", "9600",
     "Sysop: Anaïs Le Goff"],
    ["Fjord Line", "+47 55 55 01 2", "Bergen", "+47 55 55 01 3", "14400",
     "Sysop: Øystein Dahl"],
    ["Last Stop BBS", "(503) 555-0199", "Salem, OR"],
]
TYPED = "\n\n".join("\n".join(board) for board in BOARDS) + "\n"


def substituted(text):
    """What --substitute makes of the characters of BOARDS that code page 437
    lacks, written out here."""
    for char, plain in (("ã", "a"), ("Ł", "L"), ("ł", "l"), ("ó", "ó"), ("ź", "z"),
                        ("“", '"'), ("”", '"'), ("–", "-"), ("—", "-"), ("…", "..."),
                        ("Ø", "O")):
        text = text.replace(char, plain)
    return text


def typed_list_in_two_commands(runner, folder):
    """From the editor to BBSLIST.INF: bbslist-import --paragraphs
    --substitute, then bbslist."""
    if reason := needs_import(runner):
        return reason
    write(folder, "boards.txt", TYPED.encode("utf-8"))
    run = runner.tool("import", folder, ["--paragraphs", "--substitute", "--output",
                                         "BBSLIST.DAT", "boards.txt"])
    expect("import: status", run.status, 0)
    *warnings, closing = run.stderr.decode().splitlines()
    expect("import: only warnings", all(": warning: " in line for line in warnings), True)
    expect("import: what was written", closing,
           "bbslist-import: wrote 15 entries to BBSLIST.DAT")
    expect_says("import: a substitution, at its place", run.stderr,
                "boards.txt:10:2: warning: entry 2, name: ã (U+00E3) becomes a".encode())
    expect_says("import: the telnet address is longer than its field", run.stderr,
                b"boards.txt:34:15: warning: entry 5, line2: 27 characters, and the field holds 14")
    converted = runner.run(folder)
    expect("conversion: status", converted.status, 0)
    expect("conversion: one entry a board", converted.stdout.count(b"Found: "), 15)
    records = read(folder, "BBSLIST.INF")
    wanted = b"".join(record(*[substituted(text).encode("cp437") for text in board])
                      for board in BOARDS)
    expect("records", records, wanted)


def check_finds_the_blank_lines(runner, folder):
    """The same list as typed: the check's first finding is the blank line
    that starts entry 2, and it names --paragraphs."""
    if not runner.tools.get("check"):
        return "no bbslist-check given"
    write(folder, "BBSLIST.DAT", TYPED.replace("\n", "\r\n").encode("utf-8"))
    run = runner.tool("check", folder)
    first = run.stdout.splitlines()[0]
    expect("first finding, at the first blank line",
           first.split(b": warning: ")[0], b"BBSLIST.DAT:9:1")
    expect_says("it names the repair", first, b"bbslist-import --paragraphs")
    run = runner.tool("check", folder, ["--format", "json"])
    expect("JSON: its kind first", json.loads(run.stdout)[0]["kind"], "blank-line-groups")


def encodings_mend_lists(runner, folder):
    """An MS-DOS list that lost its CRs comes back byte for byte; Windows-1252
    and Latin-1 read the same; UTF-16 in both byte orders."""
    if reason := needs_import(runner):
        return reason
    lost = ALPHA.replace(b"\r\n", b"\n").replace(b"Alpha BBS", b"\xc9\xcd Z\x81rich \xcd\xbb")
    run = runner.tool("import", folder, ["--encoding", "cp437"], stdin=lost)
    expect("cp437: status", (run.status, run.stderr), (0, b""))
    expect("cp437: mended byte for byte", run.stdout, lost.replace(b"\n", b"\r\n"))
    run = runner.tool("import", folder, stdin=lost)
    expect("cp437 read as UTF-8: status", run.status, 1)
    expect_says("cp437 read as UTF-8: the hint", run.stderr, b"--encoding cp437")
    latin = "Café Zürich\nQuimper\n".encode("latin-1")
    run = runner.tool("import", folder, ["--encoding", "windows-1252"], stdin=latin)
    expect("windows-1252: status", run.status, 0)
    expect("windows-1252: the list", run.stdout.split(b"\r\n")[:2],
           [b"Caf\x82 Z\x81rich", b"Quimper"])
    for order, bom in (("utf-16-le", b"\xff\xfe"), ("utf-16-be", b"\xfe\xff")):
        run = runner.tool("import", folder, stdin=bom + "Zürich ►\nÅland\n".encode(order))
        expect(f"{order}: status", run.status, 0)
        expect(f"{order}: the list", run.stdout.split(b"\r\n")[:2], [b"Z\x81rich \x10", b"\x8fland"])


GLYPHS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂"
MAN_PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "man",
                        "bbslist-import.1")
LOOK_ALIKE = re.compile(r"^U\+([0-9A-F]{4}) \([a-z ]+, ([0-9A-F]{2})h\) as (.+?)[,.]$")


def look_alikes():
    """The glyphs' printable look-alikes, as the manual page lists them."""
    out = {}
    with open(MAN_PAGE, encoding="utf-8") as page:
        for line in page:
            found = LOOK_ALIKE.match(line.strip())
            if not found:
                continue
            glyph, plain = chr(int(found.group(1), 16)), found.group(3).replace("\\-", "-")
            if plain.startswith("U+"):
                plain = chr(int(plain[2:6], 16))
            expect(f"{glyph}: the byte the page names", GLYPHS.index(glyph),
                   int(found.group(2), 16) - 1)
            out[glyph] = plain
    return out


def json_messages(stderr):
    """The messages of --format json, but for the short last entry's."""
    return [m for m in map(json.loads, stderr.splitlines()) if m["kind"] != "short-entry"]


def glyphs_of_the_control_bytes(runner, folder):
    """The glyph table in full: each glyph an MS-DOS screen shows for 01h to
    1Fh and 7Fh is written as that byte with one warning that names it and
    what it does, or with --substitute as the look-alike the manual page
    lists for it; the glyphs of CR, LF and Ctrl-Z are refused, and a glyph
    in several entries is warned of once, naming them."""
    if reason := needs_import(runner):
        return reason
    alike = look_alikes()
    expect("the page's look-alikes", len(alike), 13)
    for byte, glyph in zip(list(range(1, 32)) + [0x7F], GLYPHS):
        what = f"{glyph} ({byte:02X}h)"
        plain = alike.get(glyph)
        run = runner.tool("import", folder, ["--format", "json"], stdin=glyph.encode())
        said = json_messages(run.stderr)
        if byte in (0x0A, 0x0D, 0x1A):
            expect(f"{what}: refused", (run.status, run.stdout), (1, b""))
            expect(f"{what}: the error", [(m["kind"], m["substitute"]) for m in said],
                   [({0x0A: "lf", 0x0D: "cr", 0x1A: "end-mark"}[byte], plain)])
        else:
            expect(f"{what}: its byte", (run.status, run.stdout), (0, bytes([byte]) + b"\r\n"))
            warned = [m for m in said if m["kind"] == "control-glyph"]
            expect(f"{what}: one warning", [(m["character"], m["substitute"], m["options"])
                                            for m in warned],
                   [(glyph, plain, ["--substitute"] if plain else [])])
            expect_says(f"{what}: the byte named", warned[0]["text"].encode(),
                        f"stands for byte {byte:02X}h, ".encode())
        run = runner.tool("import", folder, ["--substitute", "--format", "json"],
                          stdin=glyph.encode())
        if plain is None:
            expect(f"{what}: --substitute has none", run.status, 0 if byte not in
                   (0x0A, 0x0D) else 1)
            continue
        expect(f"{what}: --substitute", (run.status, run.stdout),
               (0, plain.encode("cp437") + b"\r\n"))
        expect(f"{what}: --substitute says so",
               [(m["kind"], m["substitute"]) for m in json_messages(run.stderr)],
               [("substituted", plain)])
    text = "Sysop \u2022 FidoNet \u00a7 5\n2\n3\n4\n5\n6\n7\n8\nB\n\n\n\n\n\n\n\n" \
           "C \u2022\u2022\n"
    run = runner.tool("import", folder, stdin=text.encode())
    expect("several entries: status", run.status, 0)
    expect("several entries: one warning a glyph", sorted(
        line.split(b": ")[0] for line in run.stderr.splitlines() if b"stands for" in line),
        [b"<stdin>:1:19", b"<stdin>:1:7"])
    expect_says("several entries: the entries", run.stderr,
                b"stands for byte 07h, BEL, which rings the bell, on an MS-DOS screen and on "
                b"a terminal: it is written as that byte; 3 times, in entries 1 and 3 "
                b"(reported once); with --substitute it becomes \xe2\x88\x99")


def the_lf_glyph_never_splits_a_line(runner, folder):
    """The glyph of LF, which once became an LF that split its line the next
    time the list went through text, is refused; a record that holds an LF
    comes back through JSON, and its CSV, which shows the LF as the glyph,
    is refused by the import after the dump said it would be."""
    if reason := needs_import(runner):
        return reason
    run = runner.tool("import", folder, ["--output", "BBSLIST.DAT"],
                      stdin="A\u25d9B\n2\n".encode())
    expect("the glyph: refused", (run.status, os.listdir(folder)), (1, []))
    expect_says("the glyph: why", run.stderr, b"it would split the line")
    listing = b"A\nB\r\n" + b"x\r\n" * 7
    write(folder, "BBSLIST.DAT", listing)
    expect("converted", runner.run(folder).status, 0)
    records = read(folder, "BBSLIST.INF")
    dumped = runner.dump(folder, ["--format", "json"])
    run = runner.tool("import", folder, ["--from", "json", "--output", "BBSLIST.DAT"],
                      stdin=dumped.stdout)
    expect("through JSON: the list", (run.status, read(folder, "BBSLIST.DAT")), (0, listing))
    expect("through JSON: the records", (runner.run(folder).status, read(folder, "BBSLIST.INF")),
           (0, records))
    dumped = runner.dump(folder, ["--format", "csv"])
    expect_says("CSV: the dump says so", dumped.stderr, b"record 1: name holds an LF")
    run = runner.tool("import", folder, ["--from", "csv", "--output", "BBSLIST.DAT"],
                      stdin=dumped.stdout)
    expect("CSV: refused, the list kept", (run.status, read(folder, "BBSLIST.DAT")),
           (1, listing))


def json_needs_from_json(runner, folder):
    """A dump's JSON given without --from json is refused, and makes no list
    of its lines; with --from text it is taken as lines."""
    if reason := needs_import(runner):
        return reason
    dumped = b'[\n  {"name": "Alpha", "line2": "", "line3": "", "line4": "", "line5": "",' \
             b' "line6": "", "line7": "", "line8": "", "value": 0}\n]\n'
    write(folder, "BBSLIST.DAT", b"the old list\r\n")
    run = runner.tool("import", folder, ["--output", "BBSLIST.DAT"], stdin=dumped)
    expect("status and output", (run.status, run.stdout), (1, b""))
    expect_says("the message names --from json", run.stderr, b"import it with --from json")
    expect("the list is left", read(folder, "BBSLIST.DAT"), b"the old list\r\n")
    run = runner.tool("import", folder, ["--from", "text"], stdin=dumped)
    expect("--from text: status", run.status, 0)
    run = runner.tool("import", folder, ["--from", "json"], stdin=dumped)
    expect("--from json", (run.status, run.stdout), (0, group(b"Alpha", *[b""] * 7)))


def substitutes_and_their_absence(runner, folder):
    """Without --substitute the error names it; a character without a
    substitute stays an error; JSON takes --substitute too."""
    if reason := needs_import(runner):
        return reason
    run = runner.tool("import", folder, stdin="Łódź\n".encode())
    expect("not asked: status", run.status, 1)
    expect_says("not asked", run.stderr,
                "<stdin>:1:1: error: entry 1, name: Ł (U+0141) has no form in code page 437; "
                "with --substitute it becomes L".encode())
    run = runner.tool("import", folder, ["--substitute"], stdin="5 € \u2260 4\n\U0001F600\n".encode())
    expect("no substitute: status", run.status, 1)
    expect_says("€: a substitute of convention", run.stderr, "€ (U+20AC) becomes EUR".encode())
    expect_says("≠: none, since = is its opposite", run.stderr,
                "\u2260 (U+2260) has no form in code page 437, and no substitute".encode())
    expect_says("an emoji: none", run.stderr, "(U+1F600) has no form in code page 437, and no "
                                              "substitute".encode())
    run = runner.tool("import", folder, ["--from", "json", "--substitute"],
                      stdin='[{"name": "São"}]'.encode())
    expect("JSON: status", run.status, 0)
    expect("JSON: the list", run.stdout, group(b"Sao", *[b""] * 7))
    labels = json.loads(runner.tool("dump", folder, ["--fields"]).stdout)
    expect("the fields keep their names", [field["name"] for field in labels], LABELS)


def substitutes_of_ones_own(runner, folder):
    """--substitute-file: the user's own substitutes come first, each named
    in its warning with the file, in text, JSON and the edits alike; a file
    that cannot stand stops the import before anything is written."""
    if reason := needs_import(runner):
        return reason
    write(folder, "subs.json", '{"€": "Euro", "Ø": "OE"}'.encode())
    run = runner.tool("import", folder, ["--substitute-file", "subs.json"],
                      stdin="KØBENHAVN 5€ ©\n".encode())
    expect("text: status", run.status, 0)
    expect("text: the list", run.stdout, group(b"KOEBENHAVN 5Euro (C)"))
    expect_says("text: Ø", run.stderr, "<stdin>:1:2: warning: entry 1, name: Ø (U+00D8) becomes "
                                       "OE, as subs.json says".encode())
    expect_says("text: ©, the build's own", run.stderr,
                "© (U+00A9) becomes (C), which code page 437 has".encode())
    run = runner.tool("import", folder, ["--from", "json", "--substitute-file", "subs.json"],
                      stdin='[{"name": "5€"}]'.encode())
    expect("JSON", (run.status, run.stdout), (0, group(b"5Euro", *[b""] * 7)))
    write(folder, "BBSLIST.DAT", group(b"old", *[b""] * 7))
    write(folder, "edits.json", '[{"op": "set", "entry": 1, "field": "line2", "text": "Ø"}]'
          .encode())
    run = runner.tool("import", folder, ["--edits", "edits.json", "--substitute-file",
                                         "subs.json", "BBSLIST.DAT"])
    expect("edits", (run.status, run.stdout), (0, group(b"old", b"OE", *[b""] * 6)))
    write(folder, "subs.json", '{"€": "‰"}'.encode())
    run = runner.tool("import", folder, ["--substitute-file", "subs.json", "--output",
                                         "BBSLIST.DAT"], stdin=b"x\n")
    expect("a file that cannot stand: status", run.status, 1)
    expect_says("a file that cannot stand", run.stderr,
                "subs.json:1:9: error: the substitute for € (U+20AC) holds ‰ (U+2030), which "
                "code page 437 has no form for".encode())
    expect("a file that cannot stand: the list as it was", read(folder, "BBSLIST.DAT"),
           group(b"old", *[b""] * 7))
    run = runner.tool("import", folder, ["--substitute-file", "-"], stdin=b"{}")
    expect("both from standard input", (run.status, run.stdout), (2, b""))
    expect_says("both from standard input", run.stderr, b"cannot both come from standard input")
    return None


ALL = [typed_list_in_two_commands, check_finds_the_blank_lines, encodings_mend_lists,
       glyphs_of_the_control_bytes, the_lf_glyph_never_splits_a_line, json_needs_from_json,
       substitutes_and_their_absence, substitutes_of_ones_own]
