#!/usr/bin/env python3
"""Writes what the import's fuzz oracle knows of Unicode and code page 437,
taken from Python's own codecs and unicodedata, apart from the tables the
import itself is built from:

- the character that each byte 80h to FFh stands for, by the codecs cp437
  and cp850;
- the full canonical decomposition (NFD) of each character that has one;
- the characters that composing may join or change: those with a
  canonical combining class, those that NFC does not keep, and those that
  NFC joins to a character before them.

usage: make_oracle_tables.py OUTPUT.cpp
"""
import sys
import unicodedata


def main():
    out = ['// Made by tests/fuzz/make_oracle_tables.py from Python '
           f'{unicodedata.unidata_version}; not to be edited.',
           '#include "tests/fuzz/oracle_tables.h"', "",
           "extern const char32_t kPythonCp437UpperHalf[128] = {"]
    upper = bytes(range(0x80, 0x100)).decode("cp437")
    out += [f"    0x{ord(c):04X}," for c in upper]
    out.append("};")
    out.append("extern const char32_t kPythonCp850UpperHalf[128] = {")
    out += [f"    0x{ord(c):04X}," for c in bytes(range(0x80, 0x100)).decode("cp850")]
    out.append("};")
    parts, entries = [], []
    joining = set()
    for code in range(0x110000):
        char = chr(code)
        full = unicodedata.normalize("NFD", char)
        if full != char:
            entries.append(f"    {{0x{code:04X}, {len(parts)}, {len(full)}}},")
            parts.extend(ord(c) for c in full)
        if unicodedata.combining(char) or unicodedata.normalize("NFC", char) != char:
            joining.add(code)
        mapping = unicodedata.decomposition(char)
        if mapping and not mapping.startswith("<") and len(mapping.split()) == 2:
            joining.add(int(mapping.split()[1], 16))
    joining |= set(range(0x1161, 0x1176)) | set(range(0x11A8, 0x11C3))  # Hangul
    out.append("extern const char32_t kPythonNfdParts[] = {")
    out += [f"    0x{c:04X}," for c in parts]
    out.append("};")
    out.append("extern const PythonNfd kPythonNfd[] = {")
    out += entries
    out.append("};")
    out.append("extern const std::size_t kPythonNfdCount = sizeof kPythonNfd / sizeof *kPythonNfd;")
    out.append("extern const char32_t kPythonJoining[] = {")
    out += [f"    0x{c:04X}," for c in sorted(joining)]
    out.append("};")
    out.append("extern const std::size_t kPythonJoiningCount = "
               "sizeof kPythonJoining / sizeof *kPythonJoining;")
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
