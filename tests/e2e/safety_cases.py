"""The companions never harm a file, a folder or a terminal: --output
replaces the file the user meant as a careful editor saves, and whatever
input reaches a message is shown escaped and cut."""
import json
import os
import random
import signal
import stat
import subprocess
import time

from harness import expect, expect_says, names, read, write
from conditions import NOBODY, as_nobody
from import_cases import needs_import

OLD = b"the old list\r\n"
TEXT = b"Alpha BBS\n2\n3\n4\n5\n6\n7\n8\n"
NEW = b"Alpha BBS\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n"


def posix_only(runner, what):
    return f"{what} is a POSIX matter" if runner.on_windows else None


def link_of(folder, name):
    """Where the symbolic link `name` leads, or None when it is no link."""
    path = os.path.join(folder, name)
    return os.readlink(path) if os.path.islink(path) else None


def imported(runner, folder, target, user=None, stdin=TEXT):
    return runner.tool("import", folder, ["--output", target], stdin=stdin, user=user)


def wrote(entries, name):
    """The import's closing line, for a list of `entries` written to `name`."""
    return b"bbslist-import: wrote %d %s to %s\n" % (
        entries, b"entry" if entries == 1 else b"entries", name.encode())


def output_through_symlinks(runner, folder):
    """A link to a file: the file it leads to is replaced in its own folder
    and the link stays. A dangling link: the file it names is made. A link
    to a folder: refused, like the folder."""
    if reason := needs_import(runner) or posix_only(runner, "a symbolic link"):
        return reason
    os.mkdir(os.path.join(folder, "real"))
    write(os.path.join(folder, "real"), "list.dat", OLD)
    os.symlink("real/list.dat", os.path.join(folder, "LINK.DAT"))
    run = imported(runner, folder, "LINK.DAT")
    expect("to a file: status", (run.status, run.stderr), (0, wrote(1, "LINK.DAT")))
    expect("to a file: still a link", link_of(folder, "LINK.DAT"), "real/list.dat")
    expect("to a file: the file it leads to", read(folder, "real/list.dat"), NEW)
    expect("to a file: nothing else", (names(folder), names(os.path.join(folder, "real"))),
           (["LINK.DAT", "real"], ["list.dat"]))

    os.symlink("real/made.dat", os.path.join(folder, "DANGLING.DAT"))
    run = imported(runner, folder, "DANGLING.DAT")
    expect("dangling: status", (run.status, run.stderr), (0, wrote(1, "DANGLING.DAT")))
    expect("dangling: the file it names", read(folder, "real/made.dat"), NEW)
    expect("dangling: still a link", os.path.islink(os.path.join(folder, "DANGLING.DAT")), True)

    os.symlink("real", os.path.join(folder, "FOLDER.DAT"))
    run = imported(runner, folder, "FOLDER.DAT")
    expect("to a folder: status", run.status, 1)
    expect_says("to a folder", run.stderr, b"cannot write FOLDER.DAT: it is a folder")
    expect("to a folder: still a link", link_of(folder, "FOLDER.DAT"), "real")


def output_to_fifo_and_device(runner, folder):
    """Not a regular file: written as it stands, and it stays what it was.
    The reader of a FIFO may come a moment after the import starts, as
    the other side of a pipeline does."""
    if reason := needs_import(runner) or posix_only(runner, "a FIFO"):
        return reason
    fifo = os.path.join(folder, "PIPE.DAT")
    os.mkfifo(fifo)
    child = subprocess.Popen(["sh", "-c", 'sleep 0.3 && exec cat "$0"', fifo],
                             stdout=subprocess.PIPE)
    run = imported(runner, folder, "PIPE.DAT")
    try:
        out, _ = child.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        child.kill()
        raise AssertionError(f"FIFO: nothing came through; the path is now "
                             f"{oct(os.lstat(fifo).st_mode)}, and the import said "
                             f"{run.status}, {run.stderr!r}")
    expect("FIFO: status", (run.status, run.stderr), (0, wrote(1, "PIPE.DAT")))
    expect("FIFO: what came through", out, NEW)
    expect("FIFO: still a FIFO", stat.S_ISFIFO(os.stat(fifo).st_mode), True)
    expect("FIFO: nothing beside it", names(folder), ["PIPE.DAT"])
    if os.geteuid() != 0:
        return "a device needs root to make"
    device = os.path.join(folder, "NULL.DAT")
    os.mknod(device, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
    run = imported(runner, folder, "NULL.DAT")
    expect("device: status", (run.status, run.stderr), (0, wrote(1, "NULL.DAT")))
    expect("device: still the device", (stat.S_ISCHR(os.stat(device).st_mode),
                                        os.stat(device).st_rdev), (True, os.makedev(1, 3)))
    expect("device: nothing beside it", names(folder), ["NULL.DAT", "PIPE.DAT"])


def output_keeps_mode_and_owner(runner, folder):
    """A private list stays private and its owner's; a new file is an
    ordinary one, under the umask."""
    if reason := needs_import(runner) or posix_only(runner, "a file's mode"):
        return reason
    path = os.path.join(folder, "BBSLIST.DAT")
    write(folder, "BBSLIST.DAT", OLD)
    os.chmod(path, 0o600)
    if os.geteuid() == 0:
        os.chown(path, NOBODY, NOBODY)
    run = imported(runner, folder, "BBSLIST.DAT")
    expect("status", (run.status, run.stderr), (0, wrote(1, "BBSLIST.DAT")))
    expect("the new list", read(folder, "BBSLIST.DAT"), NEW)
    expect("the mode", oct(os.stat(path).st_mode & 0o7777), oct(0o600))
    if os.geteuid() == 0:
        expect("the owner", (os.stat(path).st_uid, os.stat(path).st_gid), (NOBODY, NOBODY))
    # The set-user, set-group and sticky bits too, given after the owner,
    # whose change would clear them.
    write(folder, "SPECIAL.DAT", OLD)
    special = os.path.join(folder, "SPECIAL.DAT")
    if os.geteuid() == 0:
        os.chown(special, NOBODY, NOBODY)
    os.chmod(special, 0o7755)
    given = os.stat(special).st_mode & 0o7777
    run = imported(runner, folder, "SPECIAL.DAT")
    expect("special bits: status", (run.status, run.stderr), (0, wrote(1, "SPECIAL.DAT")))
    expect("special bits: the mode", oct(os.stat(special).st_mode & 0o7777), oct(given))
    for mask in (0o027, 0o002):
        old_mask = os.umask(mask)
        try:
            run = imported(runner, folder, f"NEW{mask}.DAT")
        finally:
            os.umask(old_mask)
        expect(f"a new file under the umask {mask:03o}: mode",
               oct(os.stat(os.path.join(folder, f"NEW{mask}.DAT")).st_mode & 0o7777),
               oct(0o666 & ~mask))


def output_refuses_what_it_may_not_replace(runner, folder):
    """As the ordinary user: a read-only list is left as it was, and a list
    with a second hard link is never split in two."""
    if reason := needs_import(runner):
        return reason
    write(folder, "BBSLIST.DAT", OLD)
    os.chmod(os.path.join(folder, "BBSLIST.DAT"), 0o444)
    write(folder, "TWO.DAT", OLD)
    os.link(os.path.join(folder, "TWO.DAT"), os.path.join(folder, "OTHER.DAT"))
    as_nobody(folder)
    run = imported(runner, folder, "BBSLIST.DAT", user=NOBODY)
    expect("read-only: status", run.status, 1)
    expect_says("read-only", run.stderr,
                b"cannot write BBSLIST.DAT: it is read-only" if runner.on_windows
                else b"cannot write BBSLIST.DAT: you may not write it")
    expect("read-only: the old list", read(folder, "BBSLIST.DAT"), OLD)
    run = imported(runner, folder, "TWO.DAT", user=NOBODY)
    expect("hard link: status", run.status, 1)
    expect_says("hard link", run.stderr, b"cannot write TWO.DAT: the file has 2 names")
    expect("hard link: both names", (read(folder, "TWO.DAT"), read(folder, "OTHER.DAT")),
           (OLD, OLD))
    expect("hard link: still one file", os.path.samefile(os.path.join(folder, "TWO.DAT"),
                                                         os.path.join(folder, "OTHER.DAT")), True)
    expect("nothing left behind", names(folder), ["BBSLIST.DAT", "OTHER.DAT", "TWO.DAT"])


def output_beside_leftovers(runner, folder):
    """Files a killed run of any version left behind block nothing, and
    are not taken away either."""
    if reason := needs_import(runner):
        return reason
    write(folder, "BBSLIST.DAT", OLD)
    leftovers = [f"BBSLIST.DAT.import-{n}.tmp" for n in range(1, 101)]
    for name in leftovers:
        write(folder, name, b"left behind")
    run = imported(runner, folder, "BBSLIST.DAT")
    expect("status", (run.status, run.stderr), (0, wrote(1, "BBSLIST.DAT")))
    expect("the new list", read(folder, "BBSLIST.DAT"), NEW)
    expect("the leftovers, and nothing more", names(folder), sorted(["BBSLIST.DAT"] + leftovers))


def output_interrupted(runner, folder):
    """SIGINT while the new file is being flushed, held there by strace:
    the new file goes, and the old list stays."""
    if reason := needs_import(runner) or posix_only(runner, "a signal"):
        return reason
    write(folder, "BBSLIST.DAT", OLD)
    command = (["strace", "-f", "-o", "/dev/null", "-e", "trace=fsync",
                "-e", "inject=fsync:delay_enter=3000000:when=1"] + runner.emulator +
               [runner.tools["import"], "--output", "BBSLIST.DAT"])
    strace = subprocess.Popen(command, cwd=folder, stdin=subprocess.PIPE,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    strace.stdin.write(TEXT)
    strace.stdin.close()
    deadline = time.monotonic() + 20
    while len(names(folder)) < 2 and time.monotonic() < deadline:
        time.sleep(0.02)
    expect("the new file is there while it is flushed", len(names(folder)), 2)
    with open(f"/proc/{strace.pid}/task/{strace.pid}/children") as children:
        os.kill(int(children.read().split()[0]), signal.SIGINT)
    strace.wait(timeout=30)
    expect("ended by the signal", strace.returncode in (-signal.SIGINT, 128 + signal.SIGINT),
           True)
    expect("the old list, and nothing beside it", (names(folder), read(folder, "BBSLIST.DAT")),
           (["BBSLIST.DAT"], OLD))


def messages_escape_input(runner, folder):
    """What comes from the input reaches a terminal escaped and cut: a JSON
    key with escapes, the JSON library's words on bytes that are not UTF-8,
    the check's findings on C1 and bidirectional controls, and a 15 MiB key."""
    if reason := needs_import(runner) or (None if runner.tools.get("check") else "no check"):
        return reason
    raw = [bytes([b]) for b in list(range(0x20)) + [0x7F]] + [
        chr(c).encode() for c in list(range(0x80, 0xA0)) + list(range(0x202A, 0x202F)) +
        list(range(0x2066, 0x206A))]

    def safe(what, text):
        for byte in raw:
            if byte in text.replace(b"\n", b""):
                raise AssertionError(f"{what}: {byte!r} reaches the terminal: {text[:300]!r}")

    run = runner.tool("import", folder, ["--from", "json"],
                      stdin=b'[{"\\u001b]0;PWNED\\u0007\\u001b[2J": "x"}]')
    expect("key: status", run.status, 1)
    expect_says("key", run.stderr, b'unknown key "\\x1b]0;PWNED\\x07\\x1b[2J"')
    safe("key", run.stderr)
    run = runner.tool("import", folder, ["--from", "json"], stdin=b'[{"name": "\x9b\xff\x1b"}]')
    expect("library's words: status", run.status, 1)
    safe("library's words", run.stderr)
    run = runner.tool("import", folder, ["--from", "json"],
                      stdin=b'[{"' + b"k" * (15 << 20) + b'": ""}]')
    expect_says("long key", run.stderr, b"... (15728640 bytes)")
    if len(run.stderr) > 1000:
        raise AssertionError(f"long key: {len(run.stderr)} bytes of messages")
    listing = "".join(f"entry{c:x}\u0085\u202e{chr(c)}\r\n" for c in range(0x2066, 0x206A))
    write(folder, "BBSLIST.DAT", listing.encode() + "\u009b[31m\u202eevil\r\n".encode())
    for args in ([], ["--format", "json"]):
        run = runner.tool("check", folder, args)
        expect(f"check {args}: status", run.status, 1)
        safe(f"check {args}", run.stdout)
    json.loads(run.stdout)
    run = runner.tool("import", folder, ["BBSLIST.DAT"])
    safe("import of controls", run.stderr)


def every_output_failure_reports(runner, folder):
    """--help and --version to a full standard output are failures too."""
    for tool in ("dump", "check", "import"):
        if not runner.tools.get(tool):
            continue
        for args in (["--help"], ["--version"]):
            with open("/dev/full", "wb") as full:
                run = runner.tool(tool, folder, args, stdout=full)
            expect(f"{tool} {args[0]}: status", run.status, 2)
            expect_says(f"{tool} {args[0]}", run.stderr,
                        b"bbslist-" + tool.encode() + b": cannot write standard output: ")


def check_names_both_case_variants(runner, folder):
    if runner.names_ignore_case:
        return "the system holds one file for both names"
    if not runner.tools.get("check"):
        return "no bbslist-check given"
    write(folder, "bbslist.dat", OLD)
    write(folder, "BBSLIST.dat", OLD)
    run = runner.tool("check", folder)
    expect("status", run.status, 2)
    expect_says("message", run.stderr, b"cannot open BBSLIST.DAT: no file has that name, and "
                                       b"BBSLIST.dat and bbslist.dat both match it")
    write(folder, "BbsList.Dat", OLD)
    run = runner.tool("check", folder)
    expect_says("three: message", run.stderr, b"BBSLIST.dat, BbsList.Dat and bbslist.dat all "
                                              b"match it")


def dump_caps_its_messages(runner, folder):
    """10 MiB of noise: the first 100 faults, the count of the rest, and
    once that this is no record file."""
    if not runner.tools.get("dump"):
        return "no bbslist-dump given"
    write(folder, "NOISE.INF", random.Random(18).randbytes(10 << 20))
    run = runner.tool("dump", folder, ["NOISE.INF"])
    lines = run.stderr.splitlines()
    expect("status", run.status, 1)
    expect("lines", len(lines), 102)
    expect_says("the rest counted", lines[100], b"more faults not shown")
    expect_says("no record file", lines[101], b"does not look like a record file")


ALL = [output_through_symlinks, output_to_fifo_and_device, output_keeps_mode_and_owner,
       output_refuses_what_it_may_not_replace, output_beside_leftovers, output_interrupted,
       messages_escape_input, every_output_failure_reports, check_names_both_case_variants,
       dump_caps_its_messages]
