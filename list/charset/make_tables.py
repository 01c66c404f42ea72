#!/usr/bin/env python3
"""Writes the character tables of the import, derived from Python's own
Unicode data and codecs when the build runs, so that no one types them:

- Windows-1252 for bytes 80h to FFh, from the codec cp1252 (the five bytes
  it leaves without a character get 0);
- for each character that code page 437 has no form for, the nearest text
  that it has one for, where Unicode's data gives one:
  1. the compatibility decomposition (NFKD) without its combining marks,
     when every character left has a form: a letter without its accent
     (U+00E3 a WITH TILDE: a), a ligature in its letters, the ellipsis as
     three full stops, a space of another width as a space;
  2. for a letter whose name says it is another letter WITH something
     (U+0141 LATIN CAPITAL LETTER L WITH STROKE), that other letter;
  3. a dash (category Pd) as a hyphen-minus, a quotation mark (its name
     says so) as the ASCII one, double or single, and an apostrophe as the
     ASCII one.
  Code page 437's own forms are those of the codec cp437, and its glyphs
  for the control bytes, which the import takes too.

usage: make_tables.py OUTPUT.cpp
"""
import codecs
import sys
import unicodedata

# The glyphs that code page 437 shows for bytes 01h to 1Fh and 7Fh.
GLYPHS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂"


def has_form(text):
    try:
        text.encode("cp437")
        return True
    except UnicodeEncodeError:
        return all(c in GLYPHS for c in text)


def substitute(char):
    category = unicodedata.category(char)
    if category in ("Cc", "Cs", "Co", "Cn") or has_form(char):
        return None
    plain = "".join(c for c in unicodedata.normalize("NFKD", char)
                    if not unicodedata.category(c).startswith("M"))
    # An accent alone (U+00A8 DIAERESIS) leaves a space, which is no nearer.
    spacing = plain.strip() == "" and category != "Zs"
    if plain and plain != char and has_form(plain) and plain.isprintable() and not spacing:
        return plain
    name = unicodedata.name(char, "")
    if category.startswith("L") and " WITH " in name:
        try:
            base = unicodedata.lookup(name.split(" WITH ")[0])
        except KeyError:
            base = None
        if base and has_form(base):
            return base
    if category == "Pd":
        return "-"
    if "QUOTATION MARK" in name:
        return '"' if "DOUBLE" in name else "'"
    if "APOSTROPHE" in name:
        return "'"
    return None


def c_string(text):
    return '"' + "".join(f"\\x{b:02x}" for b in text.encode("utf-8")) + '"'


def main():
    out = [f"// Made by list/charset/make_tables.py from Python's Unicode data "
           f"{unicodedata.unidata_version}; not to be edited.",
           '#include "list/charset/tables.h"',
           "",
           "extern const char32_t kWindows1252UpperHalf[128] = {"]
    row = []
    for byte in range(0x80, 0x100):
        try:
            row.append(f"0x{ord(bytes([byte]).decode('cp1252')):04X}")
        except UnicodeDecodeError:
            row.append("0")
    for i in range(0, 128, 8):
        out.append("    " + ", ".join(row[i:i + 8]) + ",")
    out.append("};")
    out.append("extern const Substitute kSubstitutes[] = {")
    for code in range(0x80, 0x110000):
        char = chr(code)
        plain = substitute(char)
        if plain is not None:
            out.append(f"    {{0x{code:04X}, {c_string(plain)}}},")
    out.append("};")
    out.append("extern const std::size_t kSubstituteCount = sizeof kSubstitutes / sizeof *kSubstitutes;")
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
