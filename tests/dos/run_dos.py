#!/usr/bin/env python3
"""Runs BBSLIST.COM in DOSBox and holds it to the Linux converter.

First the end-to-end cases of tests/e2e/cases.py, each run of the program in
a DOSBox of its own, with the cases' own expectations. Then a table of
cases in one DOSBox run: fixture and generated lists, lines across the read
buffer's edge, a 200 KB line, a 513th group, each run both in DOSBox and by
the Linux converter, which must give the same standard output, status and
files, byte for byte; and the failures of real DOS, made in DOSBox where it
can make them and through BBSFAULT.COM, the double of INT 21h, where it
cannot.

usage: run_dos.py BINDIR LINUX_CONVERTER [--dosbox DOSBOX] [--only NAME]
BINDIR holds BBSLIST.COM and the tests' TESTRUN.COM, BBSFAULT.COM and
OLDCPU.COM.
"""
import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "e2e"))
sys.path.insert(0, here)
import cases  # noqa: E402
from cases import ALPHA, ALPHA_RECORD, BETA, BETA_RECORD, OLD  # noqa: E402
from dosbox import read_status, run_batch  # noqa: E402
from dump_cases import ROUND_TRIP_LISTS  # noqa: E402
from harness import DONE, Run, Runner, Tally, found, record, run_each, runtime_error  # noqa: E402
from import_cases import generated_lists  # noqa: E402

# The read buffer of the DOS build, whose edges lines must cross unharmed.
DOS_READ_SIZE = 16 * 1024


class DosRunner(Runner):
    """Runs BBSLIST.COM in DOSBox, a DOSBox for each run, with the case's
    folder as C: and the programs on D:, so that the end-to-end cases hold
    it to what they hold the Linux program to."""

    def __init__(self, bindir, dosbox):
        super().__init__(os.path.join(bindir, "BBSLIST.COM"), [])
        self.bindir = bindir
        self.dosbox = dosbox

    @property
    def names_ignore_case(self):
        return True

    def run(self, folder, args=(), preexec=None, user=None, timeout=60):
        if preexec is not None or user is not None:
            raise AssertionError("DOSBox runs no program as another user or with limits")
        with tempfile.TemporaryDirectory() as out:
            tail = " ".join(args)
            run_batch(["c:", f"d:\\TESTRUN.COM E:\\STATUS.TXT D:\\BBSLIST.COM {tail}"
                             " > E:\\OUT.TXT"],
                      {"c": folder, "d": self.bindir, "e": out}, dosbox=self.dosbox)
            status, _ = read_status(os.path.join(out, "STATUS.TXT"))
            with open(os.path.join(out, "OUT.TXT"), "rb") as f:
                return Run(status, f.read())


# --- The table of cases in one DOSBox run

class Case:
    """A folder laid out with `files` (name to bytes, or None for a folder),
    and a run in it. By default the Linux converter's run on the same files
    is what the DOS run must give; `expect(status, stdout, files)` checks a
    run that DOS alone can make."""

    def __init__(self, name, files, program="BBSLIST.COM", args="", hold=False,
                 loadfix=None, floppy_free=None, expect=None):
        self.name, self.files, self.program, self.args = name, files, program, args
        self.hold, self.loadfix, self.floppy_free, self.expect = hold, loadfix, floppy_free, expect


def buffer_edge_lists():
    """Lists in which the read buffer's edge falls on each kind of place: in
    a line that fits, between a CR and its LF, right behind a line end, on a
    Ctrl-Z, in an overlong line."""
    lists = {}
    for shift in range(-3, 4):
        edge = DOS_READ_SIZE + shift
        filler = b""
        while len(filler) + 90 < edge - 40:
            filler += b"f" * 78 + b"\r\n"
        pad = edge - len(filler)
        lists[f"a short line across the edge {shift:+d}"] = (
            filler + b"a" * (pad - 5) + b"bcdefghij\r\n" + ALPHA)
        lists[f"CR before the edge, LF after it {shift:+d}"] = (
            filler + b"c" * (pad - 1 - 2) + b"\r\n" + b"\r\n" + ALPHA)
        lists[f"Ctrl-Z at the edge {shift:+d}"] = filler + b"z" * (pad - 2) + b"\r\n\x1a" + ALPHA
        lists[f"an overlong line across the edge {shift:+d}"] = (
            filler + b"o" * (pad - 40) + b"O" * 300 + b"\r\n" + ALPHA)
    return lists


def table():
    """The cases of the one DOSBox run."""
    table = []

    def same(name, files):
        table.append(Case(name, files))

    for what, listing in ROUND_TRIP_LISTS.items():
        same(what, {"BBSLIST.DAT": listing})
    for i, listing in enumerate(generated_lists(60)):
        same(f"generated list {i}", {"BBSLIST.DAT": listing})
    for what, listing in buffer_edge_lists().items():
        same(what, {"BBSLIST.DAT": listing})
    same("a 200 KB line", {"BBSLIST.DAT": b"L" * 200_000 + b"\r\n" + ALPHA})
    same("a 200 KB line of CRs and LFs", {"BBSLIST.DAT": b"\n\r" * 100_000})
    same("a 513th group leaves the old record file",
         {"BBSLIST.DAT": ALPHA * 512 + BETA, "BBSLIST.INF": OLD})
    same("a longer record file is replaced whole",
         {"BBSLIST.DAT": BETA, "BBSLIST.INF": record(b"old") * 40})
    same("a full table over an older file", {"BBSLIST.DAT": ALPHA * 512, "BBSLIST.INF": OLD})
    same("no list: the message, and the record file left alone", {"BBSLIST.INF": OLD})
    same("a folder named BBSLIST.DAT", {"BBSLIST.DAT": None, "BBSLIST.INF": OLD})

    # The code is DOS's own: MS-DOS refuses to create a file over a folder
    # with access denied, 5, and DOSBox with file not found, 2.
    def refused(status, stdout, files):
        return (status in (2, 5) and stdout == found(b"Alpha BBS") +
                runtime_error(status, "0004:0010") and files.get("BBSLIST.INF", b"") is None)
    table.append(Case("a folder named BBSLIST.INF", {"BBSLIST.DAT": ALPHA, "BBSLIST.INF": None},
                      expect=refused))
    same("a list named in lower case", {"bbslist.dat": ALPHA + BETA})

    # No free file handle, for real: the first open fails, as on Linux.
    table.append(Case("no free file handle", {"BBSLIST.DAT": ALPHA, "BBSLIST.INF": OLD},
                      hold=True))

    def untouched(status, stdout, wanted_status, wanted_stdout, files, inf=OLD):
        return (status, stdout, files.get("BBSLIST.INF")) == (wanted_status, wanted_stdout, inf)

    # Out of memory, for real: LOADFIX holds most of conventional memory.
    def out_of_memory(status, stdout, files):
        lines = stdout.split(b"\r\n")
        return (status == 203 and stdout.endswith(runtime_error(203, "0002:0020")) and
                0 < len(lines) - 2 < 512 and set(lines[:-2]) == {b"Found: Alpha BBS"} and
                files.get("BBSLIST.INF") == OLD)
    table.append(Case("out of memory for the entries",
                      {"BBSLIST.DAT": ALPHA * 512, "BBSLIST.INF": OLD},
                      loadfix=500, expect=out_of_memory))

    # A full disk, for real: a floppy image with room for fewer bytes than
    # the records.
    def disk_full(status, stdout, files):
        inf = files.get("BBSLIST.INF", b"")
        return (status == 101 and stdout == found(b"Alpha BBS") * 512 +
                runtime_error(101, "0004:0020") and 0 < len(inf) < 512 * 512 and
                inf == (ALPHA_RECORD * 512)[:len(inf)])
    table.append(Case("a full disk", {"BBSLIST.DAT": ALPHA * 512}, floppy_free=100_000,
                      expect=disk_full))

    # A processor older than a 386.
    table.append(Case("an 8086", {"BBSLIST.DAT": ALPHA, "BBSLIST.INF": OLD},
                      program="OLDCPU.COM",
                      expect=lambda status, stdout, files: untouched(
                          status, stdout, 254,
                          b"This program needs an 80386 processor or a later one.\r\n", files)))

    # What only the double can show, with DOS's own error numbers.
    alpha_found = found(b"Alpha BBS", b"Beta Board")
    list_files = {"BBSLIST.DAT": ALPHA + BETA, "BBSLIST.INF": OLD}

    def fault(name, args, status, stdout, inf=OLD):
        table.append(Case(name, dict(list_files), program="BBSFAULT.COM", args=args,
                          expect=lambda s, out, files: untouched(s, out, status, stdout,
                                                                 files, inf)))
    fault("a read-only record file (access denied)", "3C:1:5", 5,
          alpha_found + runtime_error(5, "0004:0010"))
    fault("no free handle for the record file", "3C:1:4", 4,
          alpha_found + runtime_error(4, "0004:0010"))
    fault("drive not ready at the create (a critical error)", "3C:1:C21", 21,
          alpha_found + runtime_error(21, "0004:0010"))
    fault("a write-protected disk at the first record (a critical error)", "40:1:C19", 19,
          alpha_found + runtime_error(19, "0004:0020"), inf=b"")
    fault("a failed close of the record file", "3E:3:6", 6,
          alpha_found + runtime_error(6, "0004:0030"), inf=ALPHA_RECORD + BETA_RECORD)
    fault("a failed close after the first test", "3E:1:6", 6, runtime_error(6, "0001:0010"))
    fault("a failed read of the list", "3F:1:30", 30, runtime_error(30, "0003:0010"))
    fault("the list gone before the reading", "3D:2:2", 0, DONE)
    fault("no memory for the second entry", "48:2:8", 203,
          found(b"Alpha BBS") + runtime_error(203, "0002:0020"))
    fault("standard output fails at the end", "40:2:29", 29, runtime_error(29, "0001:0030"),
          inf=ALPHA_RECORD + BETA_RECORD)
    fault("a keyboard break in a read", "3F:1:B", 255, b"")
    fault("a keyboard break in a write", "40:1:B", 255, b"", inf=b"")
    return table


def lay_out(folder, files):
    for name, data in files.items():
        path = os.path.join(folder, name)
        if data is None:
            os.mkdir(path)
        else:
            with open(path, "wb") as f:
                f.write(data)


def files_of(folder):
    """The files of `folder` by name, folders as None."""
    out = {}
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isdir(path):
            out[name] = None
        else:
            with open(path, "rb") as f:
                out[name] = f.read()
    return out


def run_on_linux(converter, files, hold):
    with tempfile.TemporaryDirectory() as folder:
        lay_out(folder, files)

        def only_standard_handles():
            resource.setrlimit(resource.RLIMIT_NOFILE, (3, 3))

        done = subprocess.run([converter], cwd=folder, stdout=subprocess.PIPE,
                              stdin=subprocess.DEVNULL, timeout=60,
                              preexec_fn=only_standard_handles if hold else None)
        return done.returncode, done.stdout, files_of(folder)


def run_table(table, bindir, converter, dosbox):
    """Runs every case of `table` in one DOSBox run; returns the failures."""
    root = tempfile.mkdtemp(prefix="bbslist-dos-")
    try:
        c = os.path.join(root, "c")
        os.makedirs(os.path.join(c, "OUT"))
        for program in ("BBSLIST.COM", "TESTRUN.COM", "BBSFAULT.COM", "OLDCPU.COM"):
            shutil.copy(os.path.join(bindir, program), c)
        floppy = None
        commands = []
        for number, case in enumerate(table, 1):
            folder = f"K{number:03d}"
            runner = f"C:\\TESTRUN.COM C:\\OUT\\{folder}.ST" + (" /H" if case.hold else "")
            command = f"{runner} C:\\{case.program} {case.args} > C:\\OUT\\{folder}.OUT"
            if case.floppy_free is not None:
                floppy = make_floppy(root, case.files, case.floppy_free)
                commands += ["a:", command, "c:"]
                continue
            os.makedirs(os.path.join(c, folder))
            lay_out(os.path.join(c, folder), case.files)
            commands.append(f"cd \\{folder}")
            if case.loadfix:
                commands.append(f"loadfix -{case.loadfix}")
            commands.append(command)
            if case.loadfix:
                commands.append("loadfix -f")
            commands.append("cd \\")
        run_batch(commands, {"c": c}, floppy=floppy, dosbox=dosbox)

        failures = []
        for number, case in enumerate(table, 1):
            folder = f"K{number:03d}"
            status, _ = read_status(os.path.join(c, "OUT", folder + ".ST"))
            with open(os.path.join(c, "OUT", folder + ".OUT"), "rb") as f:
                stdout = f.read()
            if case.floppy_free is not None:
                files = floppy_files(floppy)
            else:
                files = files_of(os.path.join(c, folder))
            if case.expect is not None:
                if not case.expect(status, stdout, files):
                    failures.append((case.name, f"status {status}, output {stdout[-200:]!r}, "
                                                f"files {sorted(files)}"))
                continue
            wanted = run_on_linux(converter, case.files, case.hold)
            if (status, stdout, files) != wanted:
                failures.append((case.name, describe_difference((status, stdout, files), wanted)))
        return failures
    finally:
        shutil.rmtree(root, ignore_errors=True)


def make_floppy(root, files, free):
    """A 360 KB floppy image holding `files`, and a filler that leaves about
    `free` bytes free."""
    image = os.path.join(root, "floppy.img")
    subprocess.run(["mformat", "-C", "-f", "360", "-i", image, "::"], check=True)
    for name, data in files.items():
        path = os.path.join(root, name)
        with open(path, "wb") as f:
            f.write(data)
        subprocess.run(["mcopy", "-i", image, path, "::" + name], check=True)
    filler = os.path.join(root, "FILLER")
    with open(filler, "wb") as f:
        f.write(b"\xf6" * max(floppy_free(image) - free, 0))
    subprocess.run(["mcopy", "-i", image, filler, "::FILLER"], check=True)
    return image


def floppy_free(image):
    """The bytes free on the image, as mdir's last line tells them."""
    listing = subprocess.run(["mdir", "-i", image, "::"], capture_output=True, text=True,
                             check=True).stdout
    last = listing.strip().splitlines()[-1]
    return int(last.split("bytes free")[0].replace(" ", "").replace(",", ""))


def floppy_files(image):
    """The files on the image but the filler, by name."""
    out = {}
    listing = subprocess.run(["mdir", "-b", "-i", image, "::"], capture_output=True, text=True,
                             check=True).stdout.split()
    for path in listing:
        name = path.split("/")[-1]
        if name != "FILLER":
            out[name] = subprocess.run(["mtype", "-i", image, "::" + name],
                                       capture_output=True, check=True).stdout
    return out


def describe_difference(got, wanted):
    what = ("status", "standard output", "files")
    for label, a, b in zip(what, got, wanted):
        if a != b:
            if label == "files":
                for name in sorted(set(a) | set(b)):
                    if a.get(name, "missing") != b.get(name, "missing"):
                        return f"{name}: DOS {describe(a.get(name, 'missing'))}, " \
                               f"Linux {describe(b.get(name, 'missing'))}"
            return f"{label}: DOS {describe(a)}, Linux {describe(b)}"
    return "?"


def describe(value):
    if isinstance(value, bytes) and len(value) > 120:
        return f"{len(value)} bytes ending {value[-60:]!r}"
    return repr(value)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bindir")
    parser.add_argument("linux_converter")
    parser.add_argument("--dosbox", default="dosbox")
    parser.add_argument("--only", help="run only cases whose name has this")
    options = parser.parse_args()
    bindir = os.path.abspath(options.bindir)
    converter = os.path.abspath(options.linux_converter)
    tally = Tally()
    run_each(DosRunner(bindir, options.dosbox), cases.ALL, options.only, tally,
             prefix="bbslist-dos-e2e-")
    chosen = [case for case in table() if not options.only or options.only in case.name]
    if chosen:
        failures = dict(run_table(chosen, bindir, converter, options.dosbox))
        for case in chosen:
            if case.name in failures:
                tally.fail(case.name, failures[case.name])
            else:
                tally.ok(case.name)
    return tally.end("DOS")


if __name__ == "__main__":
    sys.exit(main())
