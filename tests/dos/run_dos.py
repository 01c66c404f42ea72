#!/usr/bin/env python3
"""Runs BBSLIST.COM on a DOS machine and holds it to the Linux converter.

The machine is DOSBox, which is DOS written in host code, or a real DOS
kernel in QEMU: FreeDOS, or MS-DOS 4.0 built from Microsoft's source.
First the end-to-end cases of tests/e2e/cases.py, their runs gathered into
as few starts of the machine as the cases allow, with the cases' own
expectations. Then a table of cases in one start:
fixture and generated lists, lines across the read buffer's edge, a 200 KB
line, a 513th group, each run both on DOS and by the Linux converter, which
must give the same standard output, status and files, byte for byte; and
the failures of real DOS, made for real where the machine can make them
(a read-only file or disk, a full disk and a keyboard break only on the
real kernels) and through BBSFAULT.COM, the double of INT 21h, where it
cannot.

usage: run_dos.py BINDIR LINUX_CONVERTER [--machine dosbox|freedos|msdos4]
                  [--dosbox DOSBOX] [--qemu QEMU] [--only NAME]
BINDIR holds BBSLIST.COM, its link map and the tests' TESTRUN.COM,
BBSFAULT.COM and OLDCPU.COM. Without its boot floppy a machine in QEMU is
skipped, with status 77.
"""
import argparse
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import threading

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "e2e"))
sys.path.insert(0, here)
import cases  # noqa: E402
from cases import ALPHA, ALPHA_RECORD, BETA, BETA_RECORD, OLD  # noqa: E402
from dosbox import DosBox, read_status  # noqa: E402
from dump_cases import ROUND_TRIP_LISTS  # noqa: E402
from freedos import IMAGE_VARIABLE, MSDOS4_VARIABLE, FreeDos, MsDos4, find_image  # noqa: E402
from harness import (DONE, Run, Runner, Tally, difference, found, group, record,  # noqa: E402
                     runtime_error)
from import_cases import generated_lists  # noqa: E402

PROGRAMS = ("BBSLIST.COM", "TESTRUN.COM", "BBSFAULT.COM", "OLDCPU.COM")
# What a nearly full disk has left: less than 512 records take.
FULL_DISK_FREE = 100_000

# The machines that run a real DOS kernel, where DOSBox runs its own code.
REAL_KERNELS = {"FreeDOS", "MS-DOS 4.0"}

# The read buffer of the DOS build, whose edges lines must cross unharmed.
DOS_READ_SIZE = 16 * 1024


class GatheredRunner(Runner):
    """Runs BBSLIST.COM for the end-to-end cases, each of which runs in a
    thread of its own: a run waits until every case still going waits for
    one, and then all of them are made in one start of the machine, each in
    a folder of its own on C: with the case's files."""

    def __init__(self, bindir, machine):
        super().__init__(os.path.join(bindir, "BBSLIST.COM"), [])
        self.bindir, self.machine = bindir, machine
        self.turn = threading.Condition()
        self.asked = []  # (folder, args, answer), the runs waited for
        self.going = 0  # the cases not yet done

    @property
    def names_ignore_case(self):
        return True

    def run(self, folder, args=(), preexec=None, user=None, timeout=60):
        if preexec is not None or user is not None:
            raise AssertionError("DOS runs no program as another user or with limits")
        answer = {}
        with self.turn:
            self.asked.append((folder, " ".join(args), answer))
            self.turn.notify_all()
            while "run" not in answer:
                self.turn.wait()
        return answer["run"]

    def run_cases(self, chosen, tally):
        outcomes = {}

        def run_case(case):
            scratch = tempfile.mkdtemp(prefix="bbslist-dos-e2e-")
            try:
                outcomes[case.__name__] = ("ok", case(self, scratch))
            except Exception as failure:  # noqa: BLE001: a case that breaks fails
                outcomes[case.__name__] = ("fail", failure)
            finally:
                shutil.rmtree(scratch, ignore_errors=True)
                with self.turn:
                    self.going -= 1
                    self.turn.notify_all()

        self.going = len(chosen)
        threads = [threading.Thread(target=run_case, args=(case,)) for case in chosen]
        for thread in threads:
            thread.start()
        while True:
            with self.turn:
                while self.going and len(self.asked) < self.going:
                    self.turn.wait()
                if not self.going:
                    break
                batch, self.asked = self.asked, []
            runs = self.run_batch(batch)
            with self.turn:
                for (_, _, answer), run in zip(batch, runs):
                    answer["run"] = run
                self.turn.notify_all()
        for thread in threads:
            thread.join()
        for case in chosen:
            kind, what = outcomes[case.__name__]
            if kind == "fail":
                tally.fail(case.__name__, what)
            elif what:
                tally.skip(case.__name__, what)
            else:
                tally.ok(case.__name__)

    def run_batch(self, batch):
        root = tempfile.mkdtemp(prefix="bbslist-dos-")
        try:
            c = os.path.join(root, "c")
            os.makedirs(os.path.join(c, "OUT"))
            shutil.copy(self.program, c)
            shutil.copy(os.path.join(self.bindir, "TESTRUN.COM"), c)
            commands = []
            for number, (folder, tail, _) in enumerate(batch, 1):
                name = f"R{number:03d}"
                shutil.copytree(folder, os.path.join(c, name))
                commands += [f"cd \\{name}",
                             f"C:\\TESTRUN.COM C:\\OUT\\{name}.ST C:\\BBSLIST.COM {tail}"
                             f" > C:\\OUT\\{name}.OUT", "cd \\"]
            self.machine.run(commands, c)
            runs = []
            for number, (folder, _, _) in enumerate(batch, 1):
                name = f"R{number:03d}"
                shutil.rmtree(folder)
                shutil.copytree(os.path.join(c, name), folder)
                status, _ = read_status(os.path.join(c, "OUT", name + ".ST"))
                with open(os.path.join(c, "OUT", name + ".OUT"), "rb") as f:
                    runs.append(Run(status, f.read()))
            return runs
        finally:
            shutil.rmtree(root, ignore_errors=True)


# --- The table of cases in one DOSBox run

class Case:
    """A folder laid out with `files` (name to bytes, or None for a folder),
    and a run in it. By default the Linux converter's run on the same files
    is what the DOS run must give; `expect(status, stdout, files)` checks a
    run that DOS alone can make.

    `testrun` holds options of TESTRUN.COM for the run; `disk` puts the
    folder on the machine's "full" or "read-only" disk rather than C:;
    `read_only` names files marked read-only; `machines` are the names of
    the machines that can make the case, all when None. With `console`,
    standard output is the console, and what `expect` is given as the
    output is the text of the screen after the run."""

    def __init__(self, name, files, program="BBSLIST.COM", args="", testrun="", disk=None,
                 read_only=(), machines=None, console=False, expect=None):
        self.name, self.files, self.program, self.args = name, files, program, args
        self.testrun, self.disk, self.read_only = testrun, disk, read_only
        self.machines, self.console, self.expect = machines, console, expect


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


def program_paragraphs(bindir):
    """The paragraphs BBSLIST.COM needs for its image, data and stack: to
    the top of its stack, from its link map."""
    with open(os.path.join(bindir, "BBSLIST.MAP")) as f:
        for line in f:
            words = line.split()
            if words[4:6] == ["__stack_top", "="]:
                return (int(words[0], 16) + 15) // 16
    raise SystemExit("__stack_top is not in BBSLIST.MAP")


def table(needed, machine, cluster=None):
    """The cases of the one run of the machine named `machine`; `needed` is
    what the program needs of memory, in paragraphs, and `cluster` the
    bytes of a cluster of its nearly full disk, where it has one."""
    table = []

    def same(name, files, **options):
        table.append(Case(name, files, **options))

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
    same("no free file handle", {"BBSLIST.DAT": ALPHA, "BBSLIST.INF": OLD}, testrun="/H")

    def untouched(status, stdout, wanted_status, wanted_stdout, files, inf=OLD):
        return (status, stdout, files.get("BBSLIST.INF")) == (wanted_status, wanted_stdout, inf)

    # Memory, for real: TESTRUN holds all but what it is told to leave.
    no_memory = b"Not enough memory for this program.\r\n"
    full_list = {"BBSLIST.DAT": ALPHA * 512, "BBSLIST.INF": OLD}

    def out_of_memory(status, stdout, files):
        lines = stdout.split(b"\r\n")
        return (status == 203 and stdout.endswith(runtime_error(203, "0002:0020")) and
                0 < len(lines) - 2 < 512 and set(lines[:-2]) == {b"Found: Alpha BBS"} and
                files.get("BBSLIST.INF") == OLD)
    table.append(Case("out of memory for the entries", full_list,
                      testrun=f"/M:{needed + 100 * 32}", expect=out_of_memory))
    table.append(Case("too little memory for the program itself", full_list,
                      testrun="/M:1000",
                      expect=lambda s, out, files: untouched(s, out, 203, no_memory, files)))

    # Free memory wherever it lies and however DOS hands it out: a hole
    # below the program that a resident program left, DOS's strategies of
    # allocation. Each converts the whole list as Linux does.
    for what, testrun in (("a 20 KB hole below the program", "/G:1280"),
                          ("a 100 KB hole below the program", "/G:6400"),
                          ("DOS allocating by last fit", "/A:2"),
                          ("DOS allocating by best fit", "/A:1"),
                          ("last fit and a 100 KB hole", "/G:6400 /A:2"),
                          ("best fit and a 20 KB hole", "/G:1280 /A:1")):
        same(what, full_list, testrun=testrun)

    # Around the least the program needs, where DOS puts the header of the
    # block it frees next: the program says it has too little, or runs out
    # at an entry, or converts, and never crashes.
    eight = {"BBSLIST.DAT": ALPHA * 8, "BBSLIST.INF": OLD}

    def sound_at_the_edge(status, stdout, files):
        inf = files.get("BBSLIST.INF")
        if status == 0:
            return (stdout, inf) == (found(b"Alpha BBS") * 8 + DONE, ALPHA_RECORD * 8)
        ran_out = {found(b"Alpha BBS") * k + runtime_error(203, "0002:0020") for k in range(8)}
        return status == 203 and inf == OLD and (stdout == no_memory or stdout in ran_out)
    for extra in range(-32, 8 * 32 + 33, 8):
        table.append(Case(f"memory for the program and {extra:+d} paragraphs", eight,
                          testrun=f"/M:{needed + extra}", expect=sound_at_the_edge))

    # A full disk, for real: a disk with room for fewer bytes than the
    # records. The run sees it before it creates the record file, and an
    # old one stays as it was.
    def disk_full(inf):
        return lambda status, stdout, files: untouched(
            status, stdout, 101, found(b"Alpha BBS") * 512 + runtime_error(101, "0004:0008"),
            files, inf)
    table.append(Case("a full disk", {"BBSLIST.DAT": ALPHA * 512}, disk="full",
                      expect=disk_full(None)))
    table.append(Case("a full disk keeps the old record file", full_list, disk="full",
                      expect=disk_full(OLD)))

    # What the old file gives back counts: here it makes the room. DOSBox
    # keeps the clusters of a file it cuts to nothing, and so cannot show it.
    old_records = record(b"old") * 400
    same("a full disk with the room of the old record file",
         {"BBSLIST.DAT": ALPHA * 512, "BBSLIST.INF": old_records}, disk="full",
         machines=REAL_KERNELS)

    # The old file gives back every cluster it has, its last one too, which
    # holds a single byte here: just the room that the records need, with
    # what that run before left free, which the filler and the sizes tell.
    if cluster:
        def clusters(size):
            return -(-size // cluster) * cluster
        left = FULL_DISK_FREE // cluster * cluster + clusters(len(old_records)) - \
            clusters(512 * 512)
        odd_old_file = b"o" * (512 * 512 - left - cluster + 1)
        same("a full disk with the room of the old file's last cluster",
             {"BBSLIST.DAT": ALPHA * 512, "BBSLIST.INF": odd_old_file}, disk="full",
             machines=REAL_KERNELS)

    # When DOS cannot say how much room there is, the run goes on, and the
    # disk that fills during the writing stops it with what it wrote, in the
    # room of the old file it cut, the disk being full before. It leaves the
    # disk full: the last case on it.
    def filled(status, stdout, files):
        inf = files.get("BBSLIST.INF", b"")
        return (status == 101 and stdout == found(b"Alpha BBS") * 512 +
                runtime_error(101, "0004:0020") and 0 < len(inf) < 512 * 512 and
                inf == (ALPHA_RECORD * 512)[:len(inf)])
    table.append(Case("a full disk that DOS gives no room for",
                      {"BBSLIST.DAT": ALPHA * 512, "BBSLIST.INF": OLD * 1000},
                      program="BBSFAULT.COM", args="36:1:65535", disk="full", expect=filled))

    # A read-only file and a read-only disk, for real: access denied, and
    # the old file kept. On a write-protected floppy FreeDOS refuses the
    # open for writing, where MS-DOS 4.0 opens and cuts the file (nothing
    # reaches the disk) and refuses the first write, each with access
    # denied, 5, once the program's handler has failed the critical error.
    protected_at = "0004:0020" if machine == "MS-DOS 4.0" else "0004:0010"

    def denied(at):
        return lambda status, stdout, files: untouched(
            status, stdout, 5, found(b"Alpha BBS", b"Beta Board") + runtime_error(5, at), files)
    list_files = {"BBSLIST.DAT": ALPHA + BETA, "BBSLIST.INF": OLD}
    table.append(Case("a read-only record file", dict(list_files), read_only=["BBSLIST.INF"],
                      machines=REAL_KERNELS, expect=denied("0004:0010")))
    table.append(Case("a read-only disk", dict(list_files), disk="read-only",
                      machines=REAL_KERNELS, expect=denied(protected_at)))

    # The same critical error told to the program's handler as one that DOS
    # allows no Fail: the handler gives up on the call itself and the run
    # stops with the error's own number, 19 for a write-protected disk.
    # Answered with Abort, MS-DOS 4.0 ended the run with status 0 and
    # FreeDOS stopped.
    table.append(Case("a write-protected disk where DOS allows no Fail", dict(list_files),
                      disk="read-only", program="BBSFAULT.COM", args="/N", machines=REAL_KERNELS,
                      expect=lambda s, out, files: untouched(
                          s, out, 19, found(b"Alpha BBS", b"Beta Board") +
                          runtime_error(19, protected_at), files)))

    # A keyboard break, for real: Ctrl-C typed during the reading ends the
    # run with nothing more said and the record file untouched; during the
    # writing, with whole records written and nothing more said. MS-DOS
    # itself echoes the break to standard output as it sees it.
    echo = b"^C\r\n" if machine == "MS-DOS 4.0" else b""
    table.append(Case("Ctrl-C while the list is read", full_list, testrun="/B:3F:2",
                      machines=REAL_KERNELS,
                      expect=lambda s, out, files: untouched(s, out, 255, echo, files)))

    def broken_off(status, stdout, files):
        inf = files.get("BBSLIST.INF")
        return (status, stdout) == (255, echo) and inf is not None and \
            len(inf) < 512 * 512 and inf == (ALPHA_RECORD * 512)[:len(inf)] and \
            len(inf) % 512 == 0
    table.append(Case("Ctrl-C while the records are written", full_list, testrun="/B:40:2",
                      machines=REAL_KERNELS, expect=broken_off))

    # On the console, the bytes of a name that the console acts on are
    # shown as '?' (DOSBox's console is ANSI.SYS's too, and would clear the
    # screen), and the record keeps them.
    name = b"\x1b[2J\x1b[1;1H\x07Caf\x82\x7f!"

    def shown_safely(status, screen, files):
        return (status == 0 and b"Found: ?[2J?[1;1H?Caf\x82?!" in screen and
                b"\x1b" not in screen and
                files.get("BBSLIST.INF") == record(name))
    table.append(Case("a name's controls on the console", {"BBSLIST.DAT": group(name, *[b""] * 7)},
                      console=True, expect=shown_safely))

    # On the console each "Found: " line shows as soon as it is complete:
    # the screen in the middle of the reading holds the names read so far,
    # in order, and no "Done!"; after a Ctrl-C there, they stay.
    many = [b"Entry %04d" % k for k in range(1, 513)]
    long_lines = b"".join(group(n, b"2", b"3", b"4", b"5", b"6" * 80, b"7" * 80, b"8" * 80)
                          for n in many)

    def names_shown(screen):
        numbers = [int(n) for n in re.findall(rb"Found: Entry (\d{4})", screen)]
        consecutive = numbers == list(range(numbers[0], numbers[0] + len(numbers))) if numbers \
            else False
        return numbers if consecutive and len(numbers) >= 20 and numbers[-1] < 512 else None

    def shown_while_reading(status, screen, files):
        return (status == 0 and names_shown(screen) is not None and b"Done!" not in screen and
                files.get("BBSLIST.INF") == b"".join(
                    record(n, b"2", b"3", b"4", b"5", b"6" * 80, b"7" * 80, b"8" * 80)
                    for n in many))
    table.append(Case("the console shows each name while the list is read",
                      {"BBSLIST.DAT": long_lines}, testrun="/P:3F:4", console=True,
                      machines={"FreeDOS"}, expect=shown_while_reading))
    table.append(Case("the console keeps the names shown before a Ctrl-C",
                      {"BBSLIST.DAT": long_lines, "BBSLIST.INF": OLD}, testrun="/B:3F:4",
                      console=True, machines={"FreeDOS"},
                      expect=lambda status, screen, files: (
                          status == 255 and names_shown(screen) is not None and
                          files.get("BBSLIST.INF") == OLD)))

    # A processor older than a 386, and a DOS older than 3.0; DOS 1
    # answers the version 0 and has no exit status.
    table.append(Case("an 8086", {"BBSLIST.DAT": ALPHA, "BBSLIST.INF": OLD},
                      program="OLDCPU.COM",
                      expect=lambda status, stdout, files: untouched(
                          status, stdout, 254,
                          b"This program needs an 80386 processor or a later one.\r\n", files)))
    old_dos = b"This program needs DOS 3.0 or a later one.\r\n"
    for version, status in (("2.11", 253), ("0.0", 0)):
        table.append(Case(f"DOS {version}", {"BBSLIST.DAT": ALPHA, "BBSLIST.INF": OLD},
                          testrun=f"/V:{version}",
                          expect=lambda s, out, files, status=status: untouched(
                              s, out, status, old_dos, files)))

    # What only the double can show, with DOS's own error numbers. The
    # record file is opened without being cut (AH=3Dh, the third open after
    # the list's two) and cut by a write of nothing (the first AH=40h) once
    # its room is known; a new one is made (AH=3Ch) where none is.
    alpha_found = found(b"Alpha BBS", b"Beta Board")

    def fault(name, args, status, stdout, inf=OLD, files=list_files):
        table.append(Case(name, dict(files), program="BBSFAULT.COM", args=args,
                          expect=lambda s, out, files: untouched(s, out, status, stdout,
                                                                 files, inf)))
    fault("access denied at the open", "3D:3:5", 5,
          alpha_found + runtime_error(5, "0004:0010"))
    new_list = {"BBSLIST.DAT": ALPHA + BETA}
    fault("access denied at the create", "3C:1:5", 5,
          alpha_found + runtime_error(5, "0004:0010"), inf=None, files=new_list)
    fault("no free handle for the record file", "3D:3:4", 4,
          alpha_found + runtime_error(4, "0004:0010"))
    fault("drive not ready at the open (a critical error)", "3D:3:C21", 21,
          alpha_found + runtime_error(21, "0004:0010"))
    fault("a critical error where DOS allows no failure fails the call with its number",
          "3D:3:A21", 21, alpha_found + runtime_error(21, "0004:0010"))
    fault("a write-protected disk at the cut (a critical error)", "40:1:C19", 19,
          alpha_found + runtime_error(19, "0004:0010"))
    fault("a write-protected disk at the first record (a critical error)", "40:2:C19", 19,
          alpha_found + runtime_error(19, "0004:0020"), inf=b"")
    fault("a failed close of the record file", "3E:3:6", 6,
          alpha_found + runtime_error(6, "0004:0030"), inf=ALPHA_RECORD + BETA_RECORD)
    fault("a failed close after the first test", "3E:1:6", 6, runtime_error(6, "0001:0010"))
    fault("a failed read of the list", "3F:1:30", 30, runtime_error(30, "0003:0010"))
    fault("the list gone before the reading", "3D:2:2", 0, DONE)
    fault("standard output fails at the end", "40:3:29", 29, runtime_error(29, "0001:0030"),
          inf=ALPHA_RECORD + BETA_RECORD)
    fault("a keyboard break in a read", "3F:1:B", 255, b"")
    fault("a keyboard break in a write", "40:2:B", 255, b"", inf=b"")
    fault("a keyboard break seen between entries", "0B:1:B", 255, b"")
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


def run_table(table, bindir, converter, machine):
    """Runs every case of `table` in one start of `machine`; returns the
    failures."""
    root = tempfile.mkdtemp(prefix="bbslist-dos-")
    try:
        c = os.path.join(root, "c")
        os.makedirs(os.path.join(c, "OUT"))
        for program in PROGRAMS:
            shutil.copy(os.path.join(bindir, program), c)
        disks, commands, read_only = {}, [], []
        for number, case in enumerate(table, 1):
            folder = f"K{number:03d}"
            out = f"C:\\OUT\\{folder}"
            if case.console:
                command = (f"C:\\TESTRUN.COM {out}.ST /S:{out}.OUT {case.testrun} "
                           f"C:\\{case.program} {case.args}")
            else:
                command = (f"C:\\TESTRUN.COM {out}.ST {case.testrun} C:\\{case.program} "
                           f"{case.args} > {out}.OUT")
            top = c
            if case.disk:
                top = disks.setdefault(case.disk, tempfile.mkdtemp(dir=root))
                commands.append(f"{machine.drives[case.disk]}:")
            os.makedirs(os.path.join(top, folder))
            lay_out(os.path.join(top, folder), case.files)
            read_only += [f"{folder}/{name}" for name in case.read_only]
            commands += [f"cd \\{folder}", command, "cd \\", "C:"]
        machine.run(commands, c, read_only_files=read_only,
                    disks={kind: (folder, FULL_DISK_FREE) if kind == "full" else folder
                           for kind, folder in disks.items()})

        failures = []
        for number, case in enumerate(table, 1):
            folder = f"K{number:03d}"
            status, _ = read_status(os.path.join(c, "OUT", folder + ".ST"))
            with open(os.path.join(c, "OUT", folder + ".OUT"), "rb") as f:
                stdout = f.read()
            files = files_of(os.path.join(disks.get(case.disk, c), folder))
            if case.expect is not None:
                if not case.expect(status, stdout, files):
                    failures.append((case.name, f"status {status}, output {stdout[-200:]!r}, "
                                                f"files {describe_files(files)}"))
                continue
            wanted = run_on_linux(converter, case.files, "/H" in case.testrun)
            if (status, stdout, files) != wanted:
                failures.append((case.name, describe_difference((status, stdout, files), wanted)))
        return failures
    finally:
        shutil.rmtree(root, ignore_errors=True)


def describe_files(files):
    return {name: None if data is None else len(data) for name, data in sorted(files.items())}


def describe_difference(got, wanted):
    what = ("status", "standard output", "files")
    for label, a, b in zip(what, got, wanted):
        if label == "files":
            for name in sorted(set(a) | set(b)):
                said = difference(f"{name} (DOS against Linux)", a.get(name, "missing"),
                                  b.get(name, "missing"))
                if said is not None:
                    return said
        elif a != b:
            return difference(f"{label} (DOS against Linux)", a, b)
    return "?"


def machine_of(options):
    if options.machine == "dosbox":
        return DosBox(options.dosbox)
    kind, variable, file_name = {
        "freedos": (FreeDos, IMAGE_VARIABLE, "freedos-1440.img"),
        "msdos4": (MsDos4, MSDOS4_VARIABLE, "msdos4-1440.img")}[options.machine]
    if not shutil.which(options.qemu):
        print(f"{kind.name} skipped: no {options.qemu}")
        sys.exit(77)
    image = find_image(variable, file_name)
    if image is None:
        print(f"{kind.name} skipped: no boot floppy at ../shared/dos/{file_name} beside "
              f"the project, and {variable} names none")
        sys.exit(77)
    return kind(image, options.qemu)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bindir")
    parser.add_argument("linux_converter")
    parser.add_argument("--machine", choices=("dosbox", "freedos", "msdos4"), default="dosbox")
    parser.add_argument("--dosbox", default="dosbox")
    parser.add_argument("--qemu", default="qemu-system-i386")
    parser.add_argument("--only", help="run only cases whose name has this")
    options = parser.parse_args()
    bindir = os.path.abspath(options.bindir)
    converter = os.path.abspath(options.linux_converter)
    machine = machine_of(options)
    tally = Tally()
    chosen_e2e = [case for case in cases.ALL
                  if not options.only or options.only in case.__name__]
    GatheredRunner(bindir, machine).run_cases(chosen_e2e, tally)
    cluster = machine.full_disk_cluster() if hasattr(machine, "full_disk_cluster") else None
    chosen = [case for case in table(program_paragraphs(bindir), machine.name, cluster)
              if (not options.only or options.only in case.name) and
              (case.machines is None or machine.name in case.machines)]
    if chosen:
        failures = dict(run_table(chosen, bindir, converter, machine))
        for case in chosen:
            if case.name in failures:
                tally.fail(case.name, failures[case.name])
            else:
                tally.ok(case.name)
    return tally.end(machine.name)


if __name__ == "__main__":
    sys.exit(main())
