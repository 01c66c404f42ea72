#!/usr/bin/env python3
"""BBSLIST.COM writing to DOS's character devices on FreeDOS, a real DOS
kernel, in QEMU: a serial line made the console with CTTY COM1, whose
bytes QEMU's serial port writes to a file, and the printer, PRN, whose bytes
QEMU's parallel port writes to another. The corpus of hostile names is the
end-to-end terminal oracle's, and what arrived is held to the same
terminal emulator, pyte, reading code page 437 as a DOS terminal or
printer does: only printed text, the letters of each line where the Linux
converter writes them to a file.

usage: devices.py BINDIR LINUX_CONVERTER [--qemu QEMU]
Skipped, with status 77, without QEMU or a FreeDOS boot floppy.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "e2e"))
sys.path.insert(0, here)
from dosbox import read_status  # noqa: E402
from freedos import IMAGE_VARIABLE, FreeDos, find_image  # noqa: E402
from harness import Tally  # noqa: E402
from terminal_oracle import CORPUS, corpus_list, judge  # noqa: E402


def linux_output(converter, listing):
    """What the Linux converter writes to a file for `listing`."""
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "BBSLIST.DAT"), "wb") as f:
            f.write(listing)
        return subprocess.run([converter], cwd=folder, stdout=subprocess.PIPE,
                              stdin=subprocess.DEVNULL, timeout=60, check=True).stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bindir")
    parser.add_argument("linux_converter")
    parser.add_argument("--qemu", default="qemu-system-i386")
    options = parser.parse_args()
    if not shutil.which(options.qemu):
        print(f"FreeDOS skipped: no {options.qemu}")
        return 77
    image = find_image()
    if image is None:
        print(f"FreeDOS skipped: no boot floppy at ../shared/dos/freedos-1440.img beside the "
              f"project, and {IMAGE_VARIABLE} names none")
        return 77
    listing = corpus_list()
    written = linux_output(os.path.abspath(options.linux_converter), listing)
    tally = Tally()
    with tempfile.TemporaryDirectory(prefix="bbslist-devices-") as work:
        c = os.path.join(work, "c")
        os.makedirs(os.path.join(c, "LIST"))
        for program in ("BBSLIST.COM", "TESTRUN.COM"):
            shutil.copy(os.path.join(options.bindir, program), c)
        with open(os.path.join(c, "LIST", "BBSLIST.DAT"), "wb") as f:
            f.write(listing)
        serial, printer = os.path.join(work, "com1.out"), os.path.join(work, "prn.out")
        machine = FreeDos(image, options.qemu, qemu_options=[
            "-chardev", f"file,id=com1,path={serial}", "-serial", "chardev:com1",
            "-parallel", f"file:{printer}"])
        machine.run(["cd \\LIST",
                     "CTTY COM1",
                     "C:\\TESTRUN.COM C:\\SERIAL.ST C:\\BBSLIST.COM",
                     "CTTY CON",
                     "C:\\TESTRUN.COM C:\\PRINTER.ST C:\\BBSLIST.COM > PRN",
                     "cd \\"], c)
        for what, arrived, status_file, notes in (
                # Not COM1.ST or PRN.ST: DOS takes a device's name with any
                # extension as the device.
                ("CTTY COM1", serial, "SERIAL.ST", True), ("PRN", printer, "PRINTER.ST", False)):
            try:
                status, _ = read_status(os.path.join(c, status_file))
                if status != 0:
                    raise AssertionError(f"status {status}")
                with open(arrived, "rb") as f:
                    shown = f.read()
                # The shell says a line end of its own as CTTY moves the
                # console to the serial line.
                if what == "CTTY COM1":
                    shown = shown.lstrip(b"\r\n")
                # Standard error is the serial line too under CTTY, and the
                # console's screen beside the printer.
                judge(what, shown, written, "bytes", "cp437", notes=notes)
                if notes and b"BBSLIST.INF holds them as they are" not in shown:
                    raise AssertionError(f"{what}: no note of the '?' shown: {shown[-200:]!r}")
            except AssertionError as failure:
                tally.fail(what, failure)
            else:
                tally.ok(what)
    print(f"     corpus: {len(CORPUS)} hostile names, each in a name and in line 6")
    return tally.end("FreeDOS devices")


if __name__ == "__main__":
    sys.exit(main())
