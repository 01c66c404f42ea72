"""Memory: bbslist-import --from csv on 16 MiB inputs within 4 times the
input and 32 MiB, in peak memory and under that much address space
(ulimit -v); and every companion under less address space than its work
needs, which must be a clear error with the companion's status for it,
never an abort."""
import json
import os
import resource
import subprocess

from harness import expect, expect_says, group, peak_run, write

MIB = 1 << 20
INPUT = 16 * MIB
BOUND = 4 * INPUT + 32 * MIB  # what --edits promises, and --from csv now too


def needs(runner, *tools):
    if runner.emulator:
        return "address space and peak memory are the host's under an emulator"
    if runner.sanitized:
        return "the sanitizers' shadow memory takes address space beyond any bound"
    for tool in tools:
        if not runner.tools.get(tool):
            return f"no bbslist-{tool} given"
    return None


def limited(address_space):
    """A preexec that limits the child's address space to `address_space` bytes."""
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))
    return limit


def run_limited(command, folder, address_space, stdin=None):
    done = subprocess.run(command, cwd=folder, capture_output=True, stdin=stdin,
                          preexec_fn=limited(address_space), timeout=120)
    return done.returncode, done.stdout, done.stderr


def csv_inputs(folder):
    """16 MiB each: nothing but line ends, rows of empty cells, and 512
    rows of long cells."""
    inputs = {
        "line ends": b"\n" * INPUT,
        "empty cells": (b"," * 7 + b"\n") * (INPUT // 8),
        "long cells": b"name,line2,line3,line6\r\n" + (
            b"The Lighthouse BBS,(503) 555-0142,\"Portland, OR\"," + b"x" * (INPUT // 512 - 60) +
            b"\r\n") * 512,
    }
    for name, data in inputs.items():
        write(folder, name.replace(" ", "_") + ".csv", data[:INPUT])
    return [name.replace(" ", "_") + ".csv" for name in inputs]


def csv_memory_in_proportion(runner, folder):
    """Each 16 MiB CSV imports within 4 times the input and 32 MiB: its
    peak memory, and under that much address space."""
    if reason := needs(runner, "import"):
        return reason
    program = runner.tools["import"]
    for name in csv_inputs(folder):
        run, peak_mib = peak_run(runner, [program, "--from", "csv", "--output", "OUT.DAT", name],
                                 folder)
        expect(f"{name}: status", run.status, 0)
        if peak_mib * MIB > BOUND:
            raise AssertionError(f"{name}: peak memory {peak_mib:.1f} MiB, bound {BOUND // MIB} MiB")
        print(f"     memory: --from csv, {name}: {peak_mib:.1f} MiB at its peak")
        status, _, stderr = run_limited([program, "--from", "csv", name], folder, BOUND,
                                        stdin=subprocess.DEVNULL)
        expect(f"{name}, in {BOUND // MIB} MiB of address space: status and errors",
               (status, [l for l in stderr.split(b"\n") if b"error" in l]), (0, []))
    return None


def import_out_of_memory(runner, folder):
    """A 16 MiB input in 24 MiB of address space: a clear error and status
    1, nothing written, in the JSON form too; the list given to --output
    stays as it was."""
    if reason := needs(runner, "import"):
        return reason
    program = runner.tools["import"]
    name = csv_inputs(folder)[2]
    write(folder, "BBSLIST.DAT", group(b"the old list"))
    for args in (["--from", "csv", name], [name], ["--from", "csv", "--format", "json", name],
                 ["--from", "csv", "--output", "BBSLIST.DAT", name]):
        status, stdout, stderr = run_limited([program] + args, folder, 24 * MIB,
                                             stdin=subprocess.DEVNULL)
        expect(f"{args}: status and output", (status, stdout), (1, b""))
        if "--format" in args:
            said = json.loads(stderr.decode().splitlines()[-1])
            expect(f"{args}: the message", (said["kind"], said["severity"]),
                   ("out-of-memory", "error"))
        else:
            expect(f"{args}: the message", stderr.splitlines()[-1],
                   b"bbslist-import: cannot take the memory the work needs: out of memory")
    with open(os.path.join(folder, "BBSLIST.DAT"), "rb") as f:
        expect("the list stays", f.read(), group(b"the old list"))
    return None


def least_address_space(command, folder):
    """The least address space, in steps of 64 KiB, in which `command`
    starts at all: below it the loader cannot map the program, before any
    code of its own runs."""
    low, high = 64 << 10, 64 * MIB
    while high - low > 64 << 10:
        middle = (low + high) // 2
        status, _, _ = run_limited(command, folder, middle, stdin=subprocess.DEVNULL)
        low, high = (low, middle) if status == 0 else (middle, high)
    return high


def every_companion_out_of_memory(runner, folder):
    """From the least address space in which a companion starts up to one
    in which its work succeeds: each run either does its work or says it
    ran out of memory, with its status for it (2 for the check, whose 1
    says findings; 1 for the others), and never aborts; each meets the
    failure at least once on the way."""
    if reason := needs(runner, "import", "check", "dump"):
        return reason
    # Work that needs memory: findings of 512 entries held behind the
    # blank line that comes first, records of cut lines, a list to import.
    listing = group(b"A" * 30) + b"\r\n" + group(b"B" * 30, b"x" * 20) * 511
    write(folder, "BBSLIST.DAT", listing)
    runner.run(folder)
    works = {
        "check": ([runner.tools["check"], "BBSLIST.DAT"], {0, 1}, 2),
        "dump": ([runner.tools["dump"], "--format", "json", "BBSLIST.INF"], {0}, 1),
        "import": ([runner.tools["import"], "--encoding", "cp437", "BBSLIST.DAT"], {0}, 1),
    }
    for tool, (command, done, failed) in works.items():
        start = least_address_space([command[0], "--version"], folder)
        failures = 0
        for step in range(400):
            status, _, stderr = run_limited(command, folder, start + step * (16 << 10),
                                            stdin=subprocess.DEVNULL)
            if status in done:
                break
            expect(f"{tool} in {start + step * (16 << 10)} bytes: status", status, failed)
            expect_says(f"{tool}: the message", stderr,
                        f"bbslist-{tool}: cannot take the memory the work needs: "
                        "out of memory".encode())
            failures += 1
        else:
            raise AssertionError(f"{tool}: never done within {400 * 16} KiB more")
        if failures == 0:
            raise AssertionError(f"{tool}: done in the least address space it starts in")
        print(f"     memory: {tool} out of memory in {failures} steps of 16 KiB above "
              f"{start >> 10} KiB")
    return None


ALL = [csv_memory_in_proportion, import_out_of_memory, every_companion_out_of_memory]
