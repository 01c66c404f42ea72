#!/usr/bin/env python3
"""Reads the import table of each Windows program with objdump -p and checks
that every function it imports is one that Windows 7 has
(windows7_exports.txt), so that the programs start on Windows 7 and later.

usage: check_imports.py OBJDUMP PROGRAM.exe..."""
import os
import subprocess
import sys


def imports(objdump, program):
    listing = subprocess.run([objdump, "-p", program], capture_output=True, text=True,
                             check=True).stdout
    dll, found = None, set()
    for line in listing.splitlines():
        if "DLL Name:" in line:
            dll = line.split()[-1]
        elif dll and line.startswith("\t") and len(line.split()) == 3 and line.split()[1].isdigit():
            found.add(f"{dll} {line.split()[-1]}")
        elif not line.strip():
            continue
    return found


def main():
    objdump, programs = sys.argv[1], sys.argv[2:]
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "windows7_exports.txt")) as f:
        known = {line.strip() for line in f if line.strip() and not line.startswith("#")}
    failed = 0
    for program in programs:
        found = imports(objdump, program)
        unknown = sorted(found - known)
        if not found:
            print(f"FAIL {program}: no import table read")
            failed = 1
        elif unknown:
            print(f"FAIL {program}: imports what Windows 7 lacks: {', '.join(unknown)}")
            failed = 1
        else:
            print(f"ok   {program}: {len(found)} functions, each one Windows 7 has")
    return failed


if __name__ == "__main__":
    sys.exit(main())
