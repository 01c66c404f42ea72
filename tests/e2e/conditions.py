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
    record_file_on_full_disk, standard_output_on_full_disk,
    closed_standard_output, list_that_fails_to_read, unreadable_list, no_free_file_handle,
    break_while_waiting_for_the_list, break_while_output_waits,
    one_gigabyte_line,
]
