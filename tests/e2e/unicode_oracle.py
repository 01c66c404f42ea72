"""bbslist-import held to an oracle that nobody here wrote: Python's own
codecs and unicodedata. Each text is brought to its composed form by
unicodedata.normalize("NFC"), each character encoded by the codec cp437, and
each character that has no form there must be named by a warning at its
place, whose substitute, encoded the same way, is what the list holds there.

Python's cp437 codec knows no glyphs for the control bytes 01h to 1Fh and
7Fh, which the import takes as those bytes: for those characters alone the
oracle takes the glyph table from the project (charset/make_tables.py),
and which characters have a substitute comes from there too, the glyphs'
printable look-alikes among them. Everything else, what each character is
after composing and which byte stands for it, is Python's."""
import codecs
import encodings.aliases
import functools
import os
import random
import re
import shutil
import subprocess
import sys
import unicodedata

from harness import expect, expect_says

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "charset"))
import make_tables  # noqa: E402  the project's glyphs and substitutes

GLYPHS = make_tables.GLYPHS
LF_GLYPH, CR_GLYPH, END_MARK_GLYPH = GLYPHS[9], GLYPHS[12], GLYPHS[25]

WARNING = re.compile(rb"^<stdin>:(\d+):(\d+): warning: entry \d+, \w+: .* \(U\+([0-9A-F]+)\) "
                     rb"becomes (.*), which code page 437 has(?:, in place of byte .*)?$")
ERROR = re.compile(rb"^<stdin>:(\d+):(\d+): error: entry \d+, \w+: .* \(U\+([0-9A-F]+)\) ")


def cp437(char):
    """The byte that stands for `char`, by Python's codec, or the project's
    glyph of a control byte; None when code page 437 has none."""
    if char in GLYPHS:
        index = GLYPHS.index(char)
        return bytes([index + 1 if index < 31 else 0x7F])
    try:
        return char.encode("cp437")
    except UnicodeEncodeError:
        return None


def substituted(char):
    """What --substitute writes for `char`: the printable look-alike of a
    glyph that has one, else its byte, else its substitute."""
    look_alike = make_tables.glyph_substitute(char) if char in GLYPHS else None
    if look_alike:
        return cp437_text(look_alike)
    return cp437(char) or cp437_text(fit_substitute(char))


def cp437_text(text):
    parts = [cp437(char) for char in text]
    return None if None in parts else b"".join(parts)


def has_form(char):
    return cp437(char) is not None


def fit_substitute(char):
    """The project's substitute for `char` when the import may write it:
    composing leaves `char` as it is, and its substitute writes no CR, LF
    or Ctrl-Z."""
    if unicodedata.normalize("NFC", char) != char or has_form(char):
        return None
    plain = make_tables.substitute(char)
    if plain is None:
        return None
    encoded = cp437_text(plain)
    return plain if encoded is not None and not set(encoded) & {10, 13, 26} else None


@functools.cache
def substituted_characters():
    return [chr(code) for code in range(0x80, 0x110000) if fit_substitute(chr(code))]


@functools.cache
def unfit_substitutes():
    out = []
    for code in range(0x80, 0x110000):
        char = chr(code)
        if unicodedata.normalize("NFC", char) != char or has_form(char):
            continue
        plain = make_tables.substitute(char)
        if plain is not None and set(cp437_text(plain)) & {10, 13, 26}:
            out.append(char)
    return out


def decomposed_pool():
    """Letters with accents written as the letter and its marks, as macOS
    writes them; each composes into one character again."""
    out = []
    for code in list(range(0xC0, 0x250)) + list(range(0x386, 0x3D0)) + list(range(0x1E00, 0x1F00)):
        char = chr(code)
        parts = unicodedata.normalize("NFD", char)
        if (parts != char and unicodedata.normalize("NFC", parts) == char and
                (has_form(char) or fit_substitute(char))):
            out.append(parts)
    return out


def pools(rng):
    ascii_text = [chr(c) for c in range(0x20, 0x7F)] + ["\t"]
    upper = list(bytes(range(0x80, 0x100)).decode("cp437"))
    glyphs = [g for g in GLYPHS if g not in (CR_GLYPH, LF_GLYPH, END_MARK_GLYPH)]
    substitutes = substituted_characters()
    return [(ascii_text, 6), (upper, 3), (glyphs, 1), (substitutes, 3), (decomposed_pool(), 2)]


def random_line(rng, pool_weights, length, extra=()):
    """A line of `length` units, each a text that composes into one
    character, such that the line composes unit by unit."""
    pools_, weights = zip(*pool_weights)
    while True:
        units = []
        for _ in range(length):
            units.append(rng.choice(rng.choices(pools_, weights)[0]))
        units.extend(extra)
        rng.shuffle(units)
        line = "".join(units)
        if unicodedata.normalize("NFC", line) == "".join(unicodedata.normalize("NFC", u)
                                                         for u in units):
            return units


def parse_messages(stderr, pattern):
    out = []
    for line in stderr.split(b"\n"):
        found = pattern.match(line)
        if found:
            out.append((int(found.group(1)), int(found.group(2)), int(found.group(3), 16),
                        found.group(4).decode() if pattern is WARNING else None))
    return out


def expect_import_as_oracle(what, lines, run):
    """Holds a clean import of `lines` (each a list of units) with
    --substitute to the oracle: the list, byte for byte, and a warning at
    each character that code page 437 lacks."""
    expect(f"{what}: status", run.status, 0)
    warnings = parse_messages(run.stderr, WARNING)
    got = run.stdout.split(b"\r\n")
    expect(f"{what}: lines", len(got), len(lines) + 1)
    used = 0
    for number, units in enumerate(lines, start=1):
        wanted = bytearray()
        column = 1
        for unit in units:
            char = unicodedata.normalize("NFC", unit)
            encoded = cp437(char)
            if encoded is None or (char in GLYPHS and make_tables.glyph_substitute(char)):
                if used == len(warnings):
                    raise AssertionError(f"{what}: no warning for {char!r} at {number}:{column}")
                line, at, code, plain = warnings[used]
                used += 1
                expect(f"{what}: the warning's place and character", (line, at, code),
                       (number, column, ord(char)))
                encoded = cp437_text(plain)
                if encoded is None:
                    raise AssertionError(f"{what}: substitute {plain!r} has no form")
            wanted += encoded
            column += len(unit.encode("utf-8"))
        expect(f"{what}: line {number}", got[number - 1], bytes(wanted))
    expect(f"{what}: no other warning of a substitute", used, len(warnings))


def import_holds_to_pythons_codecs(runner, folder):
    """Random text of ASCII, code page 437's letters and glyphs, characters
    with substitutes and accents written apart: with --substitute, each list
    made is what Python's NFC and cp437 codec make of it; without, the first
    character code page 437 lacks in each line is the error at its place."""
    if not runner.tools.get("import"):
        return "no bbslist-import given"
    rng = random.Random(int(os.environ.get("BBSLIST_ORACLE_SEED", "437")))
    cases = int(os.environ.get("BBSLIST_ORACLE_CASES", "120"))
    weights = pools(rng)
    lacking = ["\u20ac", "\U0001F600", "\u4e2d", "\uac00", "\u1100\u1161"]
    for case in range(cases):
        # Eight lines, one entry, few enough warnings that every one is shown.
        lines = [random_line(rng, weights, rng.randint(0, 10)) for _ in range(8)]
        text = "\n".join("".join(units) for units in lines)
        text += rng.choice(["\n", "\r\n", ""] if lines[-1] else ["\n", "\r\n"])
        run = runner.tool("import", folder, ["--substitute"], stdin=text.encode("utf-8"))
        expect_import_as_oracle(f"case {case}", lines, run)
        # The same with a character that has no form and no substitute, or
        # without --substitute: each character without a form in a line is
        # an error there.
        spoiled = [random_line(rng, weights, rng.randint(0, 6),
                               extra=[rng.choice(lacking)] if rng.random() < 0.5 else [])
                   for _ in range(8)]
        text = "\n".join("".join(units) for units in spoiled) + "\n"
        run = runner.tool("import", folder, stdin=text.encode("utf-8"))
        wanted_errors = []
        for number, units in enumerate(spoiled, start=1):
            column = 1
            for unit in units:
                char = unicodedata.normalize("NFC", unit)
                if not has_form(char):
                    wanted_errors.append((number, column, ord(char), None))
                column += len(unit.encode("utf-8"))
        expect(f"case {case} without --substitute: status", run.status, 1 if wanted_errors else 0)
        expect(f"case {case} without --substitute: errors", parse_messages(run.stderr, ERROR),
               wanted_errors)
        if not wanted_errors:
            expect(f"case {case} without --substitute: the list", run.stdout,
                   b"".join(cp437_text(unicodedata.normalize("NFC", "".join(u))) + b"\r\n"
                            for u in spoiled))
    print(f"     oracle: {cases} texts of eight lines, each with and without --substitute")


def substitute_table_in_full(runner, folder):
    """Every character that has a substitute, in runs of eighty: each
    warning names the project's substitute at the character's place, and
    the list holds that substitute as Python's codec encodes it. A
    substitute that would write a CR, an LF or a Ctrl-Z stays an error."""
    if not runner.tools.get("import"):
        return "no bbslist-import given"
    chars = substituted_characters()
    for start in range(0, len(chars), 80):
        batch = chars[start:start + 80]
        lines = [[c for pair in zip(batch[i:i + 10], " " * 10) for c in pair]
                 for i in range(0, len(batch), 10)]
        lines += [[] for _ in range(8 - len(lines))]
        text = "\n".join("".join(units) for units in lines) + "\n"
        run = runner.tool("import", folder, ["--substitute"], stdin=text.encode("utf-8"))
        what = f"substitutes from U+{ord(batch[0]):04X}"
        expect_import_as_oracle(what, lines, run)
        named = {code: plain for _, _, code, plain in parse_messages(run.stderr, WARNING)}
        for char in batch:
            expect(f"{what}: the substitute of U+{ord(char):04X}", named.get(ord(char)),
                   fit_substitute(char))
    for char in unfit_substitutes():
        run = runner.tool("import", folder, ["--substitute"], stdin=f"x{char}\n".encode())
        expect(f"U+{ord(char):04X}: refused", (run.status, run.stdout), (1, b""))
        expect(f"U+{ord(char):04X}: at its place", parse_messages(run.stderr, ERROR),
               [(1, 2, ord(char), None)])
    print(f"     substitutes: {len(chars)} written, {len(unfit_substitutes())} refused")


# The encodings the import reads, by the names of its words, and the codec
# of Python's that reads each. Text named Latin-1 is read as Windows-1252.
ENCODINGS = {"utf-8": "utf-8", "cp437": "cp437", "cp850": "cp850",
             "windows-1252": "cp1252", "latin-1": "cp1252"}
PYTHON_NAMES = {"utf-8": "utf-8", "cp437": "cp437", "cp850": "cp850",
                "windows-1252": "cp1252", "latin-1": "iso8859-1"}


def sample(encoding):
    """Every byte 20h to FFh that the encoding's codec reads, but DEL, in
    lines of ten, and what the import must make of them with --substitute:
    each character as code page 437 has it, or its substitute; None where
    a character has neither."""
    codec = ENCODINGS[encoding]
    if codec == "utf-8":
        text = "".join(chr(c) for c in list(range(0x20, 0x7F)) + list(range(0xA0, 0x180)))
    else:
        text = ""
        for byte in list(range(0x20, 0x7F)) + list(range(0x80, 0x100)):
            try:
                text += bytes([byte]).decode(codec)
            except UnicodeDecodeError:
                pass
    usable = [c for c in text if cp437(c) is not None or fit_substitute(c)]
    lines = ["".join(usable[i:i + 10]) for i in range(0, len(usable), 10)]
    lines += [""] * (-len(lines) % 8)
    data = "\n".join(lines).encode(codec) + b"\n"
    wanted = b"".join(b"".join(substituted(c) for c in line) + b"\r\n" for line in lines)
    return data, wanted


def iconv_names():
    """The names in iconv's own list that read bytes 80h to FFh as one of
    the single-byte encodings does (and UTF-8 by its names), with the
    encoding of the import each stands for."""
    if not shutil.which("iconv"):
        return {}
    listed = subprocess.run(["iconv", "-l"], capture_output=True, text=True).stdout
    names = {name.strip().rstrip("/") for name in listed.replace(",", "\n").split()}
    upper = bytes(range(0x80, 0x100))
    out = {}
    for name in sorted(names):
        key = re.sub(r"[^0-9a-z]", "", name.lower())
        if key in ("utf8",):
            out[name] = "utf-8"
            continue
        if not re.search(r"437|850|1252|8859|latin|l1|819|ansi|ir100", key):
            continue
        # -c leaves out the bytes of no character, as "ignore" does.
        done = subprocess.run(["iconv", "-c", "-f", name, "-t", "UTF-8"], input=upper,
                              capture_output=True)
        read = done.stdout.decode("utf-8", "replace")
        for encoding, codec in (("cp437", "cp437"), ("cp850", "cp850"),
                                ("windows-1252", "cp1252"), ("latin-1", "latin-1")):
            if read == upper.decode(codec, "ignore"):
                out[name] = encoding
    return out


def encoding_names_as_python_and_iconv_spell_them(runner, folder):
    """Every name that Python's codecs.lookup or glibc's iconv give the
    encodings the import reads, in the letter case and with the hyphens or
    underscores of either, or none, reads a text as the import's own name
    for it does; names of other encodings are refused. What each reads is
    held to Python's codec."""
    if not runner.tools.get("import"):
        return "no bbslist-import given"
    made = {}
    for encoding in ENCODINGS:
        data, wanted = sample(encoding)
        run = runner.tool("import", folder, ["--encoding", encoding, "--substitute"], stdin=data)
        expect(f"{encoding}: status", (run.status, [l for l in run.stderr.split(b"\n")
                                                    if b"error" in l]), (0, []))
        expect(f"{encoding}: the list, as Python's codec reads it", run.stdout, wanted)
        made[encoding] = (data, wanted)
    by_python = {}
    for name in set(encodings.aliases.aliases) | set(PYTHON_NAMES.values()):
        try:
            codec = codecs.lookup(name).name
        except LookupError:
            continue
        for encoding, python in PYTHON_NAMES.items():
            if codec == python:
                by_python[name] = encoding
    spellings = {}
    for name, encoding in list(by_python.items()) + list(iconv_names().items()):
        # Under an emulator, where a run costs more, the names as they are
        # listed; the rule that reads them is the same on every system.
        variants = [name] if runner.emulator else [
            name, name.upper().replace("_", "-"), name.replace("-", "_"),
            re.sub(r"[-_ ]", "", name)]
        for variant in variants:
            spellings[variant] = encoding
    for spelling, encoding in sorted(spellings.items()):
        data, wanted = made[encoding]
        run = runner.tool("import", folder, ["--encoding", spelling, "--substitute"], stdin=data)
        expect(f"{spelling!r} as {encoding}", (run.status, run.stdout), (0, wanted))
    for other in ("latin2", "koi8-r", "utf-16", "cp4370", "utf-9", "ibm-8500"):
        run = runner.tool("import", folder, ["--encoding", other], stdin=b"a\n")
        expect(f"{other!r}: refused", (run.status, run.stdout), (2, b""))
        expect_says(f"{other!r}: the names", run.stderr, b"--encoding takes utf-8, cp437, cp850")
    print(f"     encodings: {len(spellings)} spellings of Python and iconv")


ALL = [import_holds_to_pythons_codecs, substitute_table_in_full,
       encoding_names_as_python_and_iconv_spell_them]
