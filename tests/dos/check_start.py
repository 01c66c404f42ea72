#!/usr/bin/env python3
"""Reads the start of a DOS program as an 8086 would, and checks that up to
the end of the processor test (bbslist_processor_tested) it holds nothing an
8086 cannot run: no 0Fh opcode, no 66h or 67h prefix, and none of the forms
the 80186 added (pusha, popa, bound, push of an immediate, imul of an
immediate, ins, outs, shifts by an immediate, enter, leave).

The same reading of the code right after the test must find its first
32-bit instruction, so that a reading that sees nothing cannot pass.

usage: check_start.py PROGRAM.COM PROGRAM.MAP [OBJDUMP]
"""
import re
import subprocess
import sys

LATER_OPCODES = {0x0F: "an opcode of the 286 or later", 0x66: "a 32-bit operand prefix",
                 0x67: "a 32-bit address prefix", 0x60: "pusha", 0x61: "popa", 0x62: "bound",
                 0x68: "push of an immediate", 0x69: "imul of an immediate",
                 0x6A: "push of an immediate", 0x6B: "imul of an immediate",
                 0x6C: "insb", 0x6D: "insw", 0x6E: "outsb", 0x6F: "outsw",
                 0xC0: "a shift by an immediate", 0xC1: "a shift by an immediate",
                 0xC8: "enter", 0xC9: "leave"}
# Prefixes that may stand before an 8086 opcode.
PREFIXES = {0x26, 0x2E, 0x36, 0x3E, 0xF0, 0xF2, 0xF3}


def symbol(map_text, name):
    for line in map_text.splitlines():
        words = line.split()
        if words and words[-1] == name:
            return int(words[0], 16)
    raise SystemExit(f"{name} is not in the link map")


def instructions(objdump, program, start, stop):
    """The bytes of each instruction from `start` to `stop`, by address."""
    listing = subprocess.run(
        [objdump, "-D", "-b", "binary", "-m", "i8086", "--adjust-vma=0x100",
         f"--start-address={start:#x}", f"--stop-address={stop:#x}", program],
        capture_output=True, text=True, check=True).stdout
    out = []
    for line in listing.splitlines():
        match = re.match(r"\s*([0-9a-f]+):\t((?:[0-9a-f]{2} )+)", line)
        if match:
            address = int(match.group(1), 16)
            data = bytes.fromhex(match.group(2))
            if out and out[-1][0] + len(out[-1][1]) > address:
                continue  # the rest of a long instruction on a line of its own
            out.append((address, data))
    return out


def later_forms(code):
    """(address, what) of each instruction an 8086 cannot run."""
    found = []
    for address, data in code:
        at = 0
        while at < len(data) - 1 and data[at] in PREFIXES:
            at += 1
        if data[at] in LATER_OPCODES:
            found.append((address, LATER_OPCODES[data[at]]))
    return found


def main():
    program, map_path = sys.argv[1], sys.argv[2]
    objdump = sys.argv[3] if len(sys.argv) > 3 else "objdump"
    with open(map_path) as f:
        map_text = f.read()
    start, tested = symbol(map_text, "_start"), symbol(map_text, "bbslist_processor_tested")
    before = instructions(objdump, program, start, tested)
    after = instructions(objdump, program, tested, tested + 64)
    failed = False
    if len(before) < 16 or before[0][0] != start or sum(len(d) for _, d in before) != tested - start:
        print(f"the reading of {start:#x} to {tested:#x} is not whole: {before}")
        failed = True
    for address, what in later_forms(before):
        print(f"{address:#x}: {what} before the processor test ends")
        failed = True
    if not later_forms(after):
        print(f"no 32-bit instruction seen after the processor test at {tested:#x}: "
              "the reading sees nothing")
        failed = True
    if not failed:
        print(f"{len(before)} instructions from {start:#x} to {tested:#x}, all of the 8086; "
              f"the first later one at {later_forms(after)[0][0]:#x}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
