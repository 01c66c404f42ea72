#!/usr/bin/env python3
"""Writes the character tables of the import, derived from Python's own
Unicode data and codecs when the build runs, so that no one types them:

- Windows-1252 for bytes 80h to FFh, from the codec cp1252 (the five bytes
  it leaves without a character get 0);
- code page 850, MS-DOS's code page for western Europe, for bytes 80h to
  FFh, from the codec cp850;
- for each character that code page 437 has no form for, the nearest text
  that it has one for, where Unicode's data gives one:
  1. the compatibility decomposition (NFKD) without its combining marks,
     when every character left has a form (or a plain form of convention,
     below): a letter without its accent (U+00E3 a WITH TILDE: a), a
     ligature in its letters, the ellipsis as three full stops, a space of
     another width as a space, a fraction with a plain slash; but never
     without a mark that strikes through and so negates (U+2260 NOT EQUAL
     TO is no equals sign);
  2. for a letter whose name says it is another letter WITH something
     (U+0141 LATIN CAPITAL LETTER L WITH STROKE), that other letter;
  3. a dash (category Pd) as a hyphen-minus, a quotation mark (its name
     says so) as the ASCII one, double or single, and an apostrophe as the
     ASCII one.
  Before these, the few common symbols that Unicode gives no plain form for
  take the plain text that people write for them (CONVENTIONS below): the
  currency signs as their ISO 4217 codes (EURO SIGN: EUR), the signs of
  copyright and recording as (C), (R) and (P), letters as they are spelled
  in ASCII (OE for the ligature, Th for thorn).
  Code page 437's own forms are those of the codec cp437, and its glyphs
  for the control bytes, which the import takes too;
- for each of those glyphs that has one, a printable text that looks like
  it, for a text that means the symbol rather than the control byte: its
  compatibility decomposition where that is printable (‼ as !!), or else a
  look-alike of a short list chosen by hand (• as ∙, → as ->);
- what bringing text to Unicode's composed form (NFC) needs: the canonical
  combining class of each character that has one, the full canonical
  decomposition of each character that has one (Hangul syllables are
  worked out, not listed), the pairs that compose (the exclusions and the
  singletons left out, as NFC leaves them out), and the characters that
  NFC may change or join to the one before them, so that text without any
  is known to be composed already.

usage: make_tables.py OUTPUT.cpp
"""
import codecs
import sys
import unicodedata

# The glyphs that code page 437 shows for bytes 01h to 1Fh and 7Fh.
GLYPHS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂"

# The plain text people write for symbols that Unicode's data gives no plain
# form for; the manual page lists them.
CONVENTIONS = {
    "\u20ac": "EUR",  # EURO SIGN
    "\u20b9": "INR",  # INDIAN RUPEE SIGN
    "\u20bd": "RUB",  # RUBLE SIGN
    "\u20a9": "KRW",  # WON SIGN
    "\u20aa": "ILS",  # NEW SHEQEL SIGN
    "\u20ab": "VND",  # DONG SIGN
    "\u20ba": "TRY",  # TURKISH LIRA SIGN
    "\u20b4": "UAH",  # HRYVNIA SIGN
    "\u20b1": "PHP",  # PESO SIGN
    "\u20a6": "NGN",  # NAIRA SIGN
    "\u00a9": "(C)",  # COPYRIGHT SIGN
    "\u00ae": "(R)",  # REGISTERED SIGN
    "\u2117": "(P)",  # SOUND RECORDING COPYRIGHT
    "\u00d7": "x",    # MULTIPLICATION SIGN
    "\u2212": "-",    # MINUS SIGN
    "\u2044": "/",    # FRACTION SLASH
    "\u00a6": "|",    # BROKEN BAR
    "\u2032": "'",    # PRIME
    "\u2033": '"',    # DOUBLE PRIME
    "\u0152": "OE",   # LATIN CAPITAL LIGATURE OE
    "\u0153": "oe",   # LATIN SMALL LIGATURE OE
    "\u00de": "Th",   # LATIN CAPITAL LETTER THORN
    "\u00fe": "th",   # LATIN SMALL LETTER THORN
    "\u00d0": "D",    # LATIN CAPITAL LETTER ETH
    "\u00f0": "d",    # LATIN SMALL LETTER ETH
    "\u0131": "i",    # LATIN SMALL LETTER DOTLESS I
}

# Marks that strike through the character they follow, which then means
# its opposite: NOT EQUAL TO is EQUALS SIGN and one of these.
NEGATING_MARKS = {"\u0337", "\u0338", "\u20d2", "\u20e5"}
# Printable look-alikes of those glyphs, for a text that means the symbol
# and not the control byte it stands for: chosen by hand, since Unicode's
# data relates none of them to another character but ‼, whose
# compatibility decomposition is two exclamation marks.
GLYPH_LOOKALIKES = {"•": "∙", "○": "o", "☼": "*", "►": ">", "◄": "<", "▲": "^", "▼": "v",
                    "↑": "^", "↓": "v", "→": "->", "←": "<-", "↔": "<->"}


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
    if char in CONVENTIONS:
        return CONVENTIONS[char]
    decomposed = unicodedata.normalize("NFKD", char)
    if NEGATING_MARKS & set(decomposed):
        return None
    plain = "".join(CONVENTIONS.get(c, c) for c in decomposed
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


def printable(text):
    """Whether code page 437 has `text` as bytes that are no controls."""
    try:
        return all(b >= 0x20 and b != 0x7F for b in text.encode("cp437"))
    except UnicodeEncodeError:
        return False


def glyph_substitute(glyph):
    plain = unicodedata.normalize("NFKD", glyph)
    if plain != glyph and printable(plain):
        return plain
    return GLYPH_LOOKALIKES.get(glyph)


# Hangul, whose syllables are composed and decomposed by arithmetic.
HANGUL_SYLLABLES = range(0xAC00, 0xAC00 + 11172)
HANGUL_VOWELS_AND_TRAILS = list(range(0x1161, 0x1176)) + list(range(0x11A8, 0x11C3))


def compositions():
    """The pairs (first, second, composed) that NFC joins: each character
    whose one-step canonical decomposition is two characters, and which
    NFC keeps."""
    pairs = []
    for code in range(0x110000):
        mapping = unicodedata.decomposition(chr(code))
        if not mapping or mapping.startswith("<"):
            continue
        parts = [int(part, 16) for part in mapping.split()]
        if len(parts) == 2 and unicodedata.normalize("NFC", chr(code)) == chr(code):
            pairs.append((parts[0], parts[1], code))
    return sorted(pairs)


def ranges(codes):
    out = []
    for code in sorted(codes):
        if out and out[-1][1] == code - 1:
            out[-1][1] = code
        else:
            out.append([code, code])
    return out


def nfc_tables():
    out = ["extern const CombiningClass kCombiningClasses[] = {"]
    classes = [code for code in range(0x110000) if unicodedata.combining(chr(code))]
    for code in classes:
        out.append(f"    {{0x{code:04X}, {unicodedata.combining(chr(code))}}},")
    out.append("};")
    out.append("extern const std::size_t kCombiningClassCount = "
               "sizeof kCombiningClasses / sizeof *kCombiningClasses;")
    parts, entries = [], []
    for code in range(0x110000):
        if code in HANGUL_SYLLABLES:
            continue
        full = unicodedata.normalize("NFD", chr(code))
        if full != chr(code):
            entries.append(f"    {{0x{code:04X}, {len(parts)}, {len(full)}}},")
            parts.extend(ord(c) for c in full)
    out.append("extern const char32_t kDecompositionParts[] = {")
    for i in range(0, len(parts), 8):
        out.append("    " + ", ".join(f"0x{c:04X}" for c in parts[i:i + 8]) + ",")
    out.append("};")
    out.append("extern const Decomposition kDecompositions[] = {")
    out.extend(entries)
    out.append("};")
    out.append("extern const std::size_t kDecompositionCount = "
               "sizeof kDecompositions / sizeof *kDecompositions;")
    pairs = compositions()
    out.append("extern const Composition kCompositions[] = {")
    out.extend(f"    {{0x{a:04X}, 0x{b:04X}, 0x{c:04X}}}," for a, b, c in pairs)
    out.append("};")
    out.append("extern const std::size_t kCompositionCount = "
               "sizeof kCompositions / sizeof *kCompositions;")
    changing = set(classes) | {b for _, b, _ in pairs} | set(HANGUL_VOWELS_AND_TRAILS)
    changing |= {code for code in range(0x110000)
                 if unicodedata.normalize("NFC", chr(code)) != chr(code)}
    out.append("extern const CodeRange kNotSurelyComposed[] = {")
    out.extend(f"    {{0x{a:04X}, 0x{b:04X}}}," for a, b in ranges(changing))
    out.append("};")
    out.append("extern const std::size_t kNotSurelyComposedCount = "
               "sizeof kNotSurelyComposed / sizeof *kNotSurelyComposed;")
    return out


def c_string(text):
    return '"' + "".join(f"\\x{b:02x}" for b in text.encode("utf-8")) + '"'


def main():
    for char, plain in CONVENTIONS.items():
        assert not has_form(char) and has_form(plain), (char, plain)
    out = [f"// Made by charset/make_tables.py from Python's Unicode data "
           f"{unicodedata.unidata_version}; not to be edited.",
           '#include "charset/tables.h"',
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
    out.append("extern const char32_t kCp850UpperHalf[128] = {")
    row = [f"0x{ord(bytes([byte]).decode('cp850')):04X}" for byte in range(0x80, 0x100)]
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
    out.append("extern const Substitute kGlyphSubstitutes[] = {")
    for glyph in sorted(GLYPHS):
        plain = glyph_substitute(glyph)
        assert plain is None or printable(plain), glyph
        if plain is not None:
            out.append(f"    {{0x{ord(glyph):04X}, {c_string(plain)}}},")
    out.append("};")
    out.append("extern const std::size_t kGlyphSubstituteCount = "
               "sizeof kGlyphSubstitutes / sizeof *kGlyphSubstitutes;")
    out.extend(nfc_tables())
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
