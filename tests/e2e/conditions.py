"""Real failure conditions, made on the file system, for the built program.

CI runs as root, for whom permissions do not hold, so the permission cases
run the program as the ordinary user 65534 in a folder that user owns.
"""
import os
import resource
import signal
import subprocess
import time

from harness import (DONE, MISSING, expect, expect_run, found, group, names,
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


def run_on_small_disk(runner, folder, size, files, user=None):
    """Runs the program in a file system of its own of `size` (a tmpfs in a
    mount namespace of the run's own) that holds `files`; returns the run and
    the files it left there."""
    for name, data in files.items():
        write(folder, name, data)
    disk = os.path.join(folder, "disk")
    os.makedirs(disk, exist_ok=True)
    if user is not None:
        runner.as_user(user, [])  # says plainly when the user cannot reach the program
    as_user = (f"setpriv --reuid={user} --regid={user} --clear-groups" if user is not None
               else "")
    script = f"""
        mount -t tmpfs -o size={size},mode=0777 tmpfs "$1" || exit 90
        cp "$2"/*.DAT "$2"/*.INF "$1"/ 2>/dev/null
        chown -R {user if user is not None else 0} "$1"
        cd "$1" && {as_user} "$3" > "$2/out" 2>/dev/null < /dev/null
        echo $? > "$2/status"
        rm -f "$2"/*.INF
        cp "$1"/*.INF "$2"/ 2>/dev/null
        exit 0
    """
    done = subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-c", script,
                           "sh", disk, folder, runner.program], timeout=60)
    if done.returncode != 0:
        raise AssertionError(f"no small file system could be made: {done.returncode}")
    run_status = int(read(folder, "status"))
    stdout = read(folder, "out")
    return run_status, stdout, {name: read(folder, name) for name in os.listdir(folder)
                                if name.endswith(".INF")}


def record_file_that_cannot_fit(runner, folder):
    """Records that surely cannot fit the disk leave the old file as it was
    and stop with 101 before the file is made; the blocks of the old file
    count as room."""
    if reason := posix_only(runner, "a file system of a chosen size"):
        return reason
    entries = group(b"E", *[b""] * 7) * 512
    wanted = found(b"E") * 512
    records = record(b"E") * 512
    for user in (None, NOBODY):
        status, stdout, files = run_on_small_disk(
            runner, folder, "128k", {"BBSLIST.DAT": entries, "BBSLIST.INF": OLD}, user)
        expect(f"as {user or 'root'}: refused", (status, stdout, files),
               (101, wanted + runtime_error(101, "0004:0008"), {"BBSLIST.INF": OLD}))
    # 300 KiB: the list, and an old file of 200 KiB whose room makes room.
    status, stdout, files = run_on_small_disk(
        runner, folder, "300k", {"BBSLIST.DAT": entries, "BBSLIST.INF": bytes(200 * 1024)})
    expect("the old file's room", (status, stdout, files),
           (0, wanted + DONE, {"BBSLIST.INF": records}))
    return None


def run_on_terminal(runner, folder, env):
    """Runs the program with standard output on a pseudo-terminal that
    passes bytes as they are; returns the status and what it showed."""
    import pty
    import tty
    main, side = pty.openpty()
    tty.setraw(side)
    try:
        done = subprocess.Popen(runner.command(), cwd=folder, stdout=side,
                                stdin=subprocess.DEVNULL, env=env)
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
        return done.wait(timeout=60), shown
    finally:
        os.close(main)


def names_on_a_terminal(runner, folder):
    """On a terminal, a byte of a name that the terminal would act on is
    shown as '?': the controls and DEL, and in a locale that is not UTF-8
    also 80h-9Fh (9Bh is a CSI there). The record keeps every byte, and
    output to a pipe is the name as it is."""
    if reason := posix_only(runner, "a pseudo-terminal for the converter"):
        return reason
    name = b"\x1b[2J\x1b[1;1H\x07\x82t\xe9\x7f\x9b5m\x85"
    write(folder, "BBSLIST.DAT", group(name, *[b""] * 7))
    wanted = {"C": b"?[2J?[1;1H??t\xe9??5m?",
              "C.UTF-8": b"?[2J?[1;1H?\x82t\xe9?\x9b5m\x85"}
    for locale, shown in wanted.items():
        env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
        env["LANG"] = locale
        status, out = run_on_terminal(runner, folder, env)
        expect(f"shown in {locale}", (status, out), (0, b"Found: " + shown + b"\r\n" + DONE))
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
    record_file_on_full_disk, record_file_that_cannot_fit, standard_output_on_full_disk,
    closed_standard_output, list_that_fails_to_read, unreadable_list, no_free_file_handle,
    break_while_waiting_for_the_list, break_while_output_waits, names_on_a_terminal,
    one_gigabyte_line,
]
