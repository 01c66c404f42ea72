"""What the end-to-end cases share: running the program and building the
records it should write."""
import os
import shutil
import subprocess
import sys
import tempfile

# Capacities of the eight text fields of a record, in order.
CAPACITIES = (20, 14, 20, 14, 7, 80, 80, 80)
RECORD_SIZE = 512

MISSING = b"Please make sure that BBSLIST.DAT is in the current directory\r\n"
TOO_MANY = b"Too many entries in BBSLIST.DAT (at most 512)\r\n"
DONE = b"Done!\r\n"
# What wine's loader says where glibc's loader stops it as its process ends.
EMULATOR_BROKE = b"Inconsistency detected by ld.so"


def record(*fields):
    """The 512-byte record of an entry whose fields hold `fields` (bytes),
    the ones not given being empty, each cut to its capacity."""
    out = bytearray()
    texts = list(fields) + [b""] * (len(CAPACITIES) - len(fields))
    for text, capacity in zip(texts, CAPACITIES):
        text = text[:capacity]
        out += bytes([len(text)]) + text + bytes(capacity - len(text))
    out += bytes(RECORD_SIZE - len(out))  # Value and Spare, all zero
    assert len(out) == RECORD_SIZE
    return bytes(out)


def found(*names):
    return b"".join(b"Found: " + name[:20] + b"\r\n" for name in names)


def group(*lines):
    """The list text of one entry: its lines, each ended by CR LF."""
    return b"".join(line + b"\r\n" for line in lines)


def runtime_error(code, location):
    return b"Runtime error %03d at %s.\r\n" % (code, location.encode())


class Run:
    def __init__(self, status, stdout, stderr=b""):
        self.status = status
        self.stdout = stdout
        self.stderr = stderr


class Runner:
    def __init__(self, program, emulator):
        self.program = program
        self.emulator = emulator
        self.children = []
        self.user_env = []
        self.tools = {}  # the companions by name ("dump", "check", "import"), where given
        self.copies = {}  # for each user, the programs as that user runs them
        self.copy_folder = None  # where the copies are, when some are made
        self.sanitized = False  # the programs run under the sanitizers

    @property
    def on_windows(self):
        return self.program.lower().endswith(".exe")

    @property
    def names_ignore_case(self):
        """The file system holds one file for names that differ in case."""
        return self.on_windows

    def command(self, args=()):
        return self.emulator + [self.program] + list(args)

    def programs_of(self, user):
        """Each program by its path, and the path `user` runs it by: its
        own, or where a folder above it is closed to others (mode 0700, as
        root's home and mktemp -d are), a copy in a scratch folder that
        anyone may enter, made once and said once."""
        if user in self.copies:
            return self.copies[user]
        programs = [self.program] + list(self.tools.values())
        if all(reaches(user, program) for program in programs):
            self.copies[user] = {program: program for program in programs}
            return self.copies[user]
        if self.copy_folder is None:
            self.copy_folder = tempfile.mkdtemp(prefix="bbslist-programs-")
            os.chmod(self.copy_folder, 0o755)
            print(f"note: user {user} cannot reach the programs, which lie behind a folder "
                  f"closed to others: that user's cases run them copied to {self.copy_folder}")
        copies = {}
        for number, program in enumerate(programs):
            # Each in a folder of its own, under its own name, which a
            # program may look at.
            place = os.path.join(self.copy_folder, str(number))
            os.makedirs(place, exist_ok=True)
            os.chmod(place, 0o755)
            copies[program] = shutil.copy(program, place)
            os.chmod(copies[program], 0o755)
            if not reaches(user, copies[program]):
                raise AssertionError(f"user {user} cannot reach {program}, nor its copy in "
                                     f"{place}: a folder above each is closed to that user")
        self.copies[user] = copies
        return copies

    def as_user(self, user, command):
        """`command` run as `user`, with the programs as that user reaches
        them."""
        programs = self.programs_of(user)
        return (["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups", "env"] +
                self.user_env + [programs.get(word, word) for word in command])

    def close(self):
        """Takes away what the runs left: the copies of the programs."""
        if self.copy_folder is not None:
            shutil.rmtree(self.copy_folder, ignore_errors=True)
            self.copy_folder = None
        self.copies = {}

    def run(self, folder, args=(), preexec=None, user=None, timeout=60):
        """Runs the program in `folder` and returns its status and output."""
        command = self.command(args)
        if user is not None:
            command = self.as_user(user, command)
        if not self.emulator:
            done = subprocess.run(command, cwd=folder, stdout=subprocess.PIPE,
                                  stdin=subprocess.DEVNULL, preexec_fn=preexec,
                                  timeout=timeout)
            return Run(done.returncode, done.stdout)
        done = self.emulated(command, cwd=folder, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                             preexec_fn=preexec, timeout=timeout)
        sys.stderr.buffer.write(done.stderr)
        sys.stderr.flush()
        return Run(done.returncode, done.stdout)

    def emulated(self, command, **options):
        """Runs `command` under the emulator, and again where the emulator
        itself broke down: wine's loader now and then fails an assertion of
        glibc's loader as its process ends ("Inconsistency detected by
        ld.so"), leaving status 1 and the program's output missing. The
        program is not at fault, and a case's run can be made again: it
        starts from the same files with the same input."""
        tries = 3
        for attempt in range(1, tries + 1):
            done = subprocess.run(command, **options)
            if EMULATOR_BROKE not in (done.stderr or b"") or attempt == tries:
                return done
            print(f"note: wine broke down as it ended, run again: {command[-1]}", flush=True)
        return done

    def tool(self, name, folder, args=(), stdin=b"", user=None, **options):
        """Runs the companion program `name` ("dump", "check" or "import")
        in `folder`, as `user` if given."""
        command = self.emulator + [self.tools[name]] + list(args)
        if user is not None:
            command = self.as_user(user, command)
        if "stdout" in options:
            done = subprocess.run(command, cwd=folder, input=stdin,
                                  stderr=subprocess.PIPE, timeout=120, **options)
        elif self.emulator:
            done = self.emulated(command, cwd=folder, input=stdin,
                                 capture_output=True, timeout=120, **options)
        else:
            done = subprocess.run(command, cwd=folder, input=stdin,
                                  capture_output=True, timeout=120, **options)
        stdout, stderr = done.stdout, done.stderr
        if self.on_windows:
            # Text for a person has CR LF line ends on Windows: each LF has
            # its CR, which the cases, written for LF alone, are then given
            # without. Lists, records, CSV and decoded bytes are bytes.
            stderr = lines_of_windows_text("standard error", stderr)
            if stdout is not None and is_text_output(name, args):
                stdout = lines_of_windows_text("standard output", stdout)
        return Run(done.returncode, stdout, stderr)

    def dump(self, folder, args=(), stdin=b""):
        """Runs bbslist-dump in `folder`."""
        return self.tool("dump", folder, args, stdin)

    def start(self, folder, **options):
        child = subprocess.Popen(self.command(), cwd=folder,
                                 stdin=subprocess.DEVNULL, **options)
        self.children.append(child)
        return child

    def reap(self):
        for child in self.children:
            if child.poll() is None:
                child.kill()
            child.wait()
        self.children = []


def reaches(user, program):
    """Whether `user` may read `program`, every folder above it open to
    that user."""
    return subprocess.run(["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups",
                           "test", "-r", program]).returncode == 0


def is_text_output(tool, args):
    """Whether the companion `tool` run with `args` writes text for a
    person to standard output, rather than bytes."""
    args = list(args)
    if any(arg in ("--help", "-h", "--version", "-V", "/?") for arg in args) or tool == "check":
        return True
    if tool == "dump":
        given = [arg.split("=", 1)[-1] for arg in args if arg.startswith("--format=")]
        given += [args[i + 1] for i, arg in enumerate(args[:-1]) if arg == "--format"]
        return "--fields" in args or [choice.lower() for choice in given] == ["json"]
    return False


def lines_of_windows_text(what, text):
    """Windows text with LF line ends, once each LF is seen to have its CR."""
    if text.count(b"\n") != text.count(b"\r\n"):
        raise AssertionError(f"{what}: an LF without its CR in Windows text: {text[:300]!r}")
    return text.replace(b"\r\n", b"\n")


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def read(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def names(folder):
    return sorted(os.listdir(folder))


def difference(what, got, wanted):
    """What differs between `got` and `wanted`, in words, or None. Long
    bytes are told by their lengths and the first byte that differs, with
    the bytes from there."""
    if got == wanted:
        return None
    if isinstance(got, bytes) and isinstance(wanted, bytes) and max(len(got), len(wanted)) > 200:
        at = next((i for i, (a, b) in enumerate(zip(got, wanted)) if a != b),
                  min(len(got), len(wanted)))
        return (f"{what}: {len(got)} bytes, wanted {len(wanted)}; first difference at byte {at}:"
                f" got {got[at:at + 24]!r}, wanted {wanted[at:at + 24]!r}")
    def shown(value):
        return f"{len(value)} bytes" if isinstance(value, bytes) and len(value) > 200 else repr(value)
    return f"{what}: got {shown(got)}, wanted {shown(wanted)}"


def expect(what, got, wanted):
    said = difference(what, got, wanted)
    if said is not None:
        raise AssertionError(said)


def expect_says(what, output, words):
    """`output` holds `words` somewhere."""
    if words not in output:
        raise AssertionError(f"{what}: {output!r} does not say {words!r}")


def expect_command_line(runner, tool, folder, wrong):
    """Each of the command lines `wrong` gives status 2, no output, and on
    standard error why it is wrong and the usage; --help gives the usage on
    standard output and --version the program's name and version."""
    program = b"bbslist-" + tool.encode()
    for args in wrong:
        run = runner.tool(tool, folder, args)
        expect(f"{args}: status and output", (run.status, run.stdout), (2, b""))
        why, _, usage = run.stderr.partition(b"\n")
        if not why.startswith(program + b": ") or len(why) < len(program) + 10:
            raise AssertionError(f"{args}: no reason on standard error: {run.stderr!r}")
        if not usage.startswith(b"usage: " + program):
            raise AssertionError(f"{args}: no usage on standard error: {run.stderr!r}")
    run = runner.tool(tool, folder, ["--help"])
    if run.status != 0 or not run.stdout.startswith(b"usage: " + program) or run.stderr:
        raise AssertionError("--help gives no usage on standard output")
    run = runner.tool(tool, folder, ["--version"])
    expect("--version", (run.status, run.stdout.split()[0]), (0, program))


def expect_run(run, status, stdout):
    expect("standard output", run.stdout, stdout)
    expect("exit status", run.status, status)


def peak_run(runner, command, folder, timeout=600):
    """Runs `command` in `folder` under GNU time and returns the run and its
    peak memory in MiB. GNU time's child starts small: a child of this
    process would count the test's own memory as its peak."""
    done = subprocess.run(["/usr/bin/time", "-f", "peak %M KiB"] + command, cwd=folder,
                          capture_output=True, stdin=subprocess.DEVNULL, timeout=timeout)
    stderr, _, peak = done.stderr.rpartition(b"peak ")
    return Run(done.returncode, done.stdout, stderr), int(peak.split()[0]) / 1024


class Tally:
    """The cases' outcomes, each printed as it comes."""

    def __init__(self):
        self.passed = self.failed = self.skipped = 0

    def ok(self, name):
        self.passed += 1
        print(f"ok   {name}")

    def fail(self, name, why):
        self.failed += 1
        print(f"FAIL {name}: {why}")

    def skip(self, name, why):
        self.skipped += 1
        print(f"skip {name}: {why}")

    def end(self, what):
        """Prints the sums; returns the exit status: 0 when some passed and
        none failed."""
        print(f"{what}: {self.passed} passed, {self.failed} failed, {self.skipped} skipped")
        return 1 if self.failed or not self.passed else 0


def run_each(runner, chosen, only, tally, prefix="bbslist-e2e-"):
    """Runs each case of `chosen` whose name holds `only` (all, without it)
    in a scratch folder of its own; a case returns why it was skipped, or
    nothing."""
    for case in chosen:
        if only and only not in case.__name__:
            continue
        scratch = tempfile.mkdtemp(prefix=prefix)
        os.chmod(scratch, 0o755)
        try:
            reason = case(runner, scratch)
        except AssertionError as failure:
            tally.fail(case.__name__, failure)
            continue
        finally:
            if hasattr(runner, "reap"):
                runner.reap()
            shutil.rmtree(scratch, ignore_errors=True)
        if reason:
            tally.skip(case.__name__, reason)
        else:
            tally.ok(case.__name__)
