"""Real failure conditions, made on the file system, for the built program.

CI runs as root, for whom permissions do not hold, so the permission cases
run the program as the ordinary user 65534 in a folder that user owns.
"""
import os
import resource
import signal
import subprocess
import time

from harness import (DONE, MISSING, difference, expect, expect_run, found, group, names,
                     peak_run, read, record, runtime_error, write)

NOBODY = 65534
LIST = (group(b"Alpha BBS", b"(555) 010-2345", *[b""] * 6) +
        group(b"Beta Board", *[b""] * 7))
LIST_FOUND = found(b"Alpha BBS", b"Beta Board")
LIST_RECORDS = record(b"Alpha BBS", b"(555) 010-2345") + record(b"Beta Board")
OLD = b"an older record file"


def posix_only(runner, what):
    return f"{what} cannot be made under Windows" if runner.on_windows else None


def as_nobody(folder):
    for name in os.listdir(folder):
        os.lchown(os.path.join(folder, name), NOBODY, NOBODY)
    os.chown(folder, NOBODY, NOBODY)


def read_only_record_file(runner, folder):
    write(folder, "BBSLIST.DAT", LIST)
    write(folder, "BBSLIST.INF", OLD)
    os.chmod(os.path.join(folder, "BBSLIST.INF"), 0o444)
    as_nobody(folder)
    run = runner.run(folder, user=NOBODY)
    expect_run(run, 5, LIST_FOUND + runtime_error(5, "0004:0010"))
    expect("record file", read(folder, "BBSLIST.INF"), OLD)


def folder_not_writable(runner, folder):
    write(folder, "BBSLIST.DAT", LIST)
    as_nobody(folder)
    os.chmod(folder, 0o555)
    run = runner.run(folder, user=NOBODY)
    expect_run(run, 5, LIST_FOUND + runtime_error(5, "0004:0010"))
    expect("files", names(folder), ["BBSLIST.DAT"])


def folder_as_record_file(runner, folder):
    write(folder, "BBSLIST.DAT", LIST)
    os.mkdir(os.path.join(folder, "BBSLIST.INF"))
    run = runner.run(folder)
    expect_run(run, 5, LIST_FOUND + runtime_error(5, "0004:0010"))
    expect("folder contents", os.listdir(os.path.join(folder, "BBSLIST.INF")), [])


def record_file_on_full_disk(runner, folder):
    write(folder, "BBSLIST.DAT", LIST)
    os.symlink("/dev/full", os.path.join(folder, "BBSLIST.INF"))
    run = runner.run(folder)
    expect_run(run, 101, LIST_FOUND + runtime_error(101, "0004:0020"))


# --- Where the records go: the room is measured on the file system that
# holds the file the name reaches, as it stands once opened.

ENTRIES = group(b"E", *[b""] * 7) * 512
ENTRIES_FOUND = found(b"E") * 512
ENTRIES_RECORDS = record(b"E") * 512  # 256 KiB


def old_file(kib):
    """An old record file of `kib` KiB whose bytes tell it from any other."""
    return (b"an old record file, " * (kib * 52))[:kib * 1024]


class Mounted:
    """A case of file systems made for one run, in a mount namespace of its
    own: `setup`, shell lines run in the scratch folder, mounts there the
    file systems the case needs, puts its files in them and leaves the
    folder `run`, where the list is put and the program runs; `files` are
    placed first, by their paths under the scratch folder (`host` for what
    the setup copies into a file system it mounts); `kinds` are the mounts
    it makes (tmpfs, overlay, bind). After the run, `look` names the paths whose bytes the
    case expects, and `links` the paths that must still be symbolic links."""

    def __init__(self, name, setup, files, status, location, look, kinds=("tmpfs",),
                 links=(), user=None):
        self.name, self.setup, self.files = name, setup, files
        self.status, self.location, self.look = status, location, look
        self.kinds, self.links, self.user = kinds, links, user


def mounted_cases():
    old40, old200 = old_file(40), old_file(200)
    tmpfs = "mkdir -p {0} && mount -t tmpfs -o size={1},mode=0777 tmpfs {0}".format
    plain = "{} && cp host/BBSLIST.INF run/".format
    overlay = ("mkdir -p run && mount -t overlay overlay "
               "-o lowerdir=lower,upperdir=top/upper,workdir=top/work run")
    refused = (101, "0004:0008")
    converts = (0, None)
    return [
        Mounted("plain: records that cannot fit, the old file kept",
                plain(tmpfs("run", "128k")), {"host/BBSLIST.INF": old40}, *refused,
                {"run/BBSLIST.INF": old40}),
        Mounted("plain: the same for an ordinary user",
                plain(tmpfs("run", "128k")), {"host/BBSLIST.INF": old40}, *refused,
                {"run/BBSLIST.INF": old40}, user=NOBODY),
        Mounted("plain: the old file's room makes the room",
                plain(tmpfs("run", "300k")), {"host/BBSLIST.INF": old200}, *converts,
                {"run/BBSLIST.INF": ENTRIES_RECORDS}),
        Mounted("plain: a file with another name frees nothing",
                plain(tmpfs("run", "300k")) + " && ln run/BBSLIST.INF run/OTHER.INF",
                {"host/BBSLIST.INF": old200}, *refused,
                {"run/BBSLIST.INF": old200, "run/OTHER.INF": old200}),
        Mounted("a link into a small tmpfs",
                f"{tmpfs('run', '4m')} && {tmpfs('small', '128k')} && "
                "cp host/REAL.INF small/ && ln -s ../small/REAL.INF run/BBSLIST.INF",
                {"host/REAL.INF": old40}, *refused, {"small/REAL.INF": old40},
                links=["run/BBSLIST.INF"]),
        Mounted("a link into a tmpfs with room",
                f"{tmpfs('run', '4m')} && {tmpfs('small', '512k')} && "
                "cp host/REAL.INF small/ && ln -s ../small/REAL.INF run/BBSLIST.INF",
                {"host/REAL.INF": old40}, *converts, {"small/REAL.INF": ENTRIES_RECORDS},
                links=["run/BBSLIST.INF"]),
        Mounted("a link from a small tmpfs into one with room",
                f"{tmpfs('run', '64k')} && {tmpfs('large', '1m')} && "
                "cp host/REAL.INF large/ && ln -s ../large/REAL.INF run/BBSLIST.INF",
                {"host/REAL.INF": old40}, *converts, {"large/REAL.INF": ENTRIES_RECORDS},
                links=["run/BBSLIST.INF"]),
        Mounted("overlay: the old file in the lower layer, too big for the upper one",
                f"{tmpfs('top', '128k')} && mkdir top/upper top/work && {overlay}",
                {"lower/BBSLIST.INF": old200}, 101, "0004:0010",
                {"run/BBSLIST.INF": old200, "lower/BBSLIST.INF": old200},
                kinds=("tmpfs", "overlay")),
        Mounted("overlay: the old file in the lower layer, and too little room beside its copy",
                f"{tmpfs('top', '128k')} && mkdir top/upper top/work && {overlay}",
                {"lower/BBSLIST.INF": old40}, *refused,
                {"run/BBSLIST.INF": old40, "lower/BBSLIST.INF": old40},
                kinds=("tmpfs", "overlay")),
        Mounted("overlay: the old file in the lower layer, and room in the upper one",
                f"{tmpfs('top', '1m')} && mkdir top/upper top/work && {overlay}",
                {"lower/BBSLIST.INF": old200}, *converts,
                {"run/BBSLIST.INF": ENTRIES_RECORDS, "lower/BBSLIST.INF": old200},
                kinds=("tmpfs", "overlay")),
        Mounted("overlay: the old file in the upper layer makes the room",
                f"{tmpfs('top', '300k')} && mkdir top/upper top/work && "
                f"cp host/BBSLIST.INF top/upper/ && {overlay}",
                {"host/BBSLIST.INF": old200, "lower/README": b"lower"}, *converts,
                {"run/BBSLIST.INF": ENTRIES_RECORDS}, kinds=("tmpfs", "overlay")),
        Mounted("overlay: the old file in the upper layer, too little room",
                f"{tmpfs('top', '128k')} && mkdir top/upper top/work && "
                f"cp host/BBSLIST.INF top/upper/ && {overlay}",
                {"host/BBSLIST.INF": old40, "lower/README": b"lower"}, *refused,
                {"run/BBSLIST.INF": old40}, kinds=("tmpfs", "overlay")),
        Mounted("a read-only bind mount",
                "mount --bind data run && mount -o remount,bind,ro run",
                {"data/BBSLIST.INF": old40}, 5, "0004:0010",
                {"run/BBSLIST.INF": old40, "data/BBSLIST.INF": old40}, kinds=("bind",)),
    ]


# What each kind of mount takes to be made, for the probe that tells whether
# this machine lets the tests mount at all.
PROBES = {
    "tmpfs": "mount -t tmpfs -o size=64k tmpfs a",
    "overlay": ("mount -t tmpfs -o size=64k tmpfs a && mkdir a/u a/w && "
                "mount -t overlay overlay -o lowerdir=c,upperdir=a/u,workdir=a/w b"),
    "bind": "mount --bind c b && mount -o remount,bind,ro b",
}


def mounts_refused(folder):
    """The kinds of mount this machine refuses, each with the system's
    reason."""
    refused = {}
    for kind, probe in PROBES.items():
        place = os.path.join(folder, "probe-" + kind)
        for name in "abc":
            os.makedirs(os.path.join(place, name))
        done = subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-c",
                               f"cd '{place}' && {probe}"], capture_output=True, text=True,
                              timeout=60)
        if done.returncode != 0:
            refused[kind] = (done.stderr.strip().splitlines() or [f"status {done.returncode}"])[-1]
    return refused


def run_mounted(runner, top, case):
    """Runs the program as `case` lays out; returns its status, its output,
    the bytes of the paths the case looks at (None for a missing one) and
    the paths of `case.links` that are no longer links. `top` is the case's
    own scratch folder."""
    os.makedirs(os.path.join(top, "seen"))
    for path, data in case.files.items():
        os.makedirs(os.path.dirname(os.path.join(top, path)), exist_ok=True)
        with open(os.path.join(top, path), "wb") as f:
            f.write(data)
    for place in ("lower", "data", "host", "run"):
        os.makedirs(os.path.join(top, place), exist_ok=True)
    with open(os.path.join(top, "host", "BBSLIST.DAT"), "wb") as f:
        f.write(ENTRIES)
    as_user, program = "", runner.program
    if case.user is not None:
        program = runner.programs_of(case.user)[runner.program]
        as_user = f"setpriv --reuid={case.user} --regid={case.user} --clear-groups"
    # The list goes where the run reads it: into the folder, or the lower
    # layer or the folder bound read-only before they are mounted.
    look = "".join(f'cat "{path}" > seen/{i} 2>/dev/null || rm -f seen/{i}\n'
                   for i, path in enumerate(case.look))
    links = "".join(f'test -L "{path}" || echo "{path}" >> seen/unlinked\n'
                    for path in case.links)
    script = f"""
        cd "$1" || exit 90
        cp host/BBSLIST.DAT lower/ && cp host/BBSLIST.DAT data/ || exit 91
        {case.setup} || exit 92
        [ -f run/BBSLIST.DAT ] || cp host/BBSLIST.DAT run/ || exit 93
        {f"chown -R {case.user} run" if case.user is not None else ""}
        (cd run && {as_user} "$2" > ../seen/out 2>/dev/null < /dev/null; echo $? > ../seen/status)
        {look}{links}
        exit 0
    """
    done = subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-c", script,
                           "sh", top, program], capture_output=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError(f"{case.name}: the file systems were not made: status "
                             f"{done.returncode}, {done.stderr[-300:]!r}")
    seen = os.path.join(top, "seen")
    looked = {}
    for i, path in enumerate(case.look):
        at = os.path.join(seen, str(i))
        looked[path] = read(seen, str(i)) if os.path.exists(at) else None
    unlinked = read(seen, "unlinked").decode().split() if os.path.exists(
        os.path.join(seen, "unlinked")) else []
    return int(read(seen, "status")), read(seen, "out"), looked, unlinked


def room_where_the_records_go(runner, folder):
    """The free space is asked of the file system that holds the file the
    name reaches, once the file is opened: through a link into another
    tmpfs, on an overlay whose lower layer holds the old file (the open
    copies it up, and fails before anything is lost when the copy cannot
    fit) or whose upper one does, beside the plain cases and a read-only
    bind mount. Records that cannot fit stop the run before the old file is
    cut, and every case checks the old file's bytes after the run."""
    if reason := posix_only(runner, "a file system of a chosen size"):
        return reason
    refused = mounts_refused(folder)
    chosen = [case for case in mounted_cases() if not set(case.kinds) & set(refused)]
    failures = []
    for number, case in enumerate(chosen):
        status, stdout, looked, unlinked = run_mounted(runner, os.path.join(folder, str(number)),
                                                       case)
        wanted_stdout = ENTRIES_FOUND + (runtime_error(case.status, case.location)
                                         if case.location else DONE)
        said = (difference("status", status, case.status) or
                difference("standard output", stdout, wanted_stdout) or
                next((difference(path, looked[path], data)
                      for path, data in case.look.items() if looked[path] != data), None) or
                (f"no longer links: {unlinked}" if unlinked else None))
        if said:
            failures.append(f"{case.name}: {said}")
    if failures:
        raise AssertionError("; ".join(failures))
    if refused:
        return ("mounts refused here, so the cases that need them were not run: " +
                "; ".join(f"{kind}: {why}" for kind, why in refused.items()))
    return None


def run_on_terminal(runner, folder, env):
    """Runs the program with standard output on a pseudo-terminal that
    passes bytes as they are; returns the status, what it showed and what
    it wrote to standard error."""
    import pty
    import tty
    main, side = pty.openpty()
    tty.setraw(side)
    try:
        done = subprocess.Popen(runner.command(), cwd=folder, stdout=side,
                                stdin=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
        os.close(side)
        shown = b""
        while True:
            try:
                chunk = os.read(main, 65536)
            except OSError:  # the other side is closed: all is read
                break
            if not chunk:
                break
            shown += chunk
        return done.wait(timeout=60), shown, done.stderr.read()
    finally:
        os.close(main)


def names_on_a_terminal(runner, folder):
    """On a terminal, a byte of a name that the terminal would act on is
    shown as '?': the controls and DEL; in a UTF-8 locale the C1 controls
    written in UTF-8 (C2 9Dh is an OSC there), and in a locale that is not
    UTF-8 80h-9Fh (9Bh is a CSI there). The record keeps every byte, and
    output to a pipe is the name as it is."""
    if reason := posix_only(runner, "a pseudo-terminal for the converter"):
        return reason
    name = b"\x1b[2J\x1b[1;1H\x07\x82t\xe9\x7f\x9b5m\xc2\x9d"
    write(folder, "BBSLIST.DAT", group(name, *[b""] * 7))
    wanted = {"C": b"?[2J?[1;1H??t\xe9??5m\xc2?",
              "C.UTF-8": b"?[2J?[1;1H?\x82t\xe9?\x9b5m?"}
    for locale, shown in wanted.items():
        env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
        env["LANG"] = locale
        status, out, said = run_on_terminal(runner, folder, env)
        expect(f"shown in {locale}", (status, out), (0, b"Found: " + shown + b"\r\n" + DONE))
        expect(f"said in {locale}", said, b"Bytes of names that this device would act on are "
               b"shown as ?; BBSLIST.INF holds them as they are.\r\n")
        expect(f"record in {locale}", read(folder, "BBSLIST.INF"), record(name))
    expect_run(runner.run(folder), 0, found(name) + DONE)
    return None


def standard_output_on_full_disk(runner, folder):
    write(folder, "BBSLIST.DAT", LIST)
    with open("/dev/full", "wb") as full:
        status = subprocess.run(runner.command(), cwd=folder, stdout=full,
                                stdin=subprocess.DEVNULL, timeout=60).returncode
    expect("exit status", status, 101)
    expect("records", read(folder, "BBSLIST.INF"), LIST_RECORDS)


def closed_standard_output(runner, folder):
    write(folder, "BBSLIST.DAT", LIST)
    reader, writer = os.pipe()
    os.close(reader)
    try:
        status = subprocess.run(runner.command(), cwd=folder, stdout=writer,
                                stdin=subprocess.DEVNULL, timeout=60).returncode
    finally:
        os.close(writer)
    expect("exit status (write fault, not a death by SIGPIPE)", status, 29)
    expect("records", read(folder, "BBSLIST.INF"), LIST_RECORDS)


def list_that_fails_to_read(runner, folder):
    """/proc/self/mem opens, but reading its address 0 fails with EIO."""
    if reason := posix_only(runner, "/proc/self/mem"):
        return reason
    os.symlink("/proc/self/mem", os.path.join(folder, "BBSLIST.DAT"))
    write(folder, "BBSLIST.INF", OLD)
    run = runner.run(folder)
    expect_run(run, 30, runtime_error(30, "0003:0010"))
    expect("record file", read(folder, "BBSLIST.INF"), OLD)


def unreadable_list(runner, folder):
    write(folder, "BBSLIST.DAT", LIST)
    write(folder, "BBSLIST.INF", OLD)
    os.chmod(os.path.join(folder, "BBSLIST.DAT"), 0)
    as_nobody(folder)
    expect_run(runner.run(folder, user=NOBODY), 1, MISSING)
    expect("record file", read(folder, "BBSLIST.INF"), OLD)


def no_free_file_handle(runner, folder):
    if reason := posix_only(runner, "ulimit -n"):
        return reason
    if runner.dynamic:
        return "a dynamically linked program needs a free handle to start"
    write(folder, "BBSLIST.DAT", LIST)

    def only_standard_handles():
        resource.setrlimit(resource.RLIMIT_NOFILE, (3, 3))

    run = runner.run(folder, preexec=only_standard_handles)
    expect_run(run, 1, MISSING)
    expect("files", names(folder), ["BBSLIST.DAT"])


def break_while_waiting_for_the_list(runner, folder):
    if reason := posix_only(runner, "a FIFO"):
        return reason
    os.mkfifo(os.path.join(folder, "BBSLIST.DAT"))
    child = runner.start(folder, stdout=subprocess.PIPE)
    # The open of a FIFO that nobody writes waits.
    wait_until_blocked(runner, child.pid)
    child.send_signal(signal.SIGINT)
    stdout, _ = child.communicate(timeout=30)
    expect("exit status", child.returncode, 255)
    expect("standard output", stdout, b"")
    expect("files", names(folder), ["BBSLIST.DAT"])


def break_while_output_waits(runner, folder):
    """Standard output is a pipe that is already full, so the last write waits
    until the break comes."""
    write(folder, "BBSLIST.DAT", LIST)
    reader, writer = os.pipe()
    os.set_blocking(writer, False)
    filler = 0
    try:
        while True:
            filler += os.write(writer, b"z" * 4096)
    except BlockingIOError:
        pass
    os.set_blocking(writer, True)
    child = runner.start(folder, stdout=writer)
    os.close(writer)
    wait_until_blocked(runner, child.pid)
    child.send_signal(signal.SIGINT)
    status = child.wait(timeout=30)
    os.set_blocking(reader, False)
    output = b""
    try:
        while chunk := os.read(reader, 1 << 16):
            output += chunk
    except BlockingIOError:
        pass
    os.close(reader)
    expect("exit status", status, 255)
    expect("output after the filler", output[filler:], b"")
    expect("records", read(folder, "BBSLIST.INF"), LIST_RECORDS)


def wait_until_blocked(runner, pid, limit=10.0):
    """Waits until the program sleeps in the kernel, in the open of a FIFO or
    a write to a full pipe. Under an emulator, which starts up and waits in
    ways of its own, it gives the program two seconds instead."""
    if runner.emulator:
        time.sleep(2)
        return
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{pid}/wchan") as wchan:
                if wchan.read() in ("wait_for_partner", "pipe_write", "anon_pipe_write"):
                    return
        except OSError:
            pass
        time.sleep(0.02)
    raise AssertionError("the program never came to wait")


def one_gigabyte_line(runner, folder):
    """A 1 GiB list of NUL bytes and no line end, read in bounded memory."""
    path = os.path.join(folder, "BBSLIST.DAT")
    with open(path, "wb") as f:
        f.truncate(1 << 30)  # sparse: no disk is used
    run, peak_mib = peak_run(runner, runner.command(), folder)
    expect_run(run, 0, b"Found: " + bytes(20) + b"\r\n" + DONE)
    expect("records", read(folder, "BBSLIST.INF"), record(bytes(20)))
    if peak_mib > runner.memory_bound_mib:
        raise AssertionError(f"peak memory {peak_mib:.1f} MiB, bound "
                             f"{runner.memory_bound_mib} MiB")


ALL = [
    read_only_record_file, folder_not_writable, folder_as_record_file,
    record_file_on_full_disk, room_where_the_records_go, standard_output_on_full_disk,
    closed_standard_output, list_that_fails_to_read, unreadable_list, no_free_file_handle,
    break_while_waiting_for_the_list, break_while_output_waits, names_on_a_terminal,
    one_gigabyte_line,
]
