"""bbslist-dump: record files back to lists and to JSON."""
import json
import os
import struct
import subprocess

from harness import (CAPACITIES, RECORD_SIZE, expect, expect_command_line, expect_says, group,
                     read, record, write)
from cases import ALPHA, BETA

LABELS = ["name"] + [f"line{i}" for i in range(2, 9)]

# Lists whose records must come back from the dump unchanged: the edge cases
# of the reading pass.
ROUND_TRIP_LISTS = {
    "two entries": ALPHA + BETA,
    "empty list": b"",
    "overlong lines": group(b"n" * 30, b"p" * 20, b"c" * 25, b"q" * 15, b"b" * 9,
                            b"x" * 100, b"y" * 81, b"z" * 80),
    "LF inside, first and last": b"A\nB\r\n\nfirst\r\nlast\n\r\n\n\r\n",
    "bare CR": b"one\rtwo\rthree",
    "end mark inside": ALPHA + b"Beta\r\n\x1aGhost\r\n",
    "blank line after a group": ALPHA + b"\r\n",
    "tabs, spaces, control and high bytes":
        group(b"\t tab \t", b"\x00\x01\x7f", b"\x80\xc9\xcd\xbb\xe1\xff", b" "),
    "full table": ALPHA * 512,
}


def needs_dump(runner):
    return None if runner.tools.get("dump") else "no bbslist-dump given"


def dump_round_trip(runner, folder):
    if reason := needs_dump(runner):
        return reason
    for what, listing in ROUND_TRIP_LISTS.items():
        first = os.path.join(folder, "first")
        again = os.path.join(folder, "again")
        for sub in (first, again):
            os.makedirs(sub, exist_ok=True)
        write(first, "BBSLIST.DAT", listing)
        expect(f"{what}: conversion", runner.run(first).status, 0)
        dumped = runner.dump(first)
        expect(f"{what}: dump status", dumped.status, 0)
        expect(f"{what}: dump errors", dumped.stderr, b"")
        write(again, "BBSLIST.DAT", dumped.stdout)
        expect(f"{what}: conversion of the dump", runner.run(again).status, 0)
        expect(f"{what}: records after the round trip",
               read(again, "BBSLIST.INF"), read(first, "BBSLIST.INF"))


def as_text(data):
    """What the JSON must hold for `data`: code page 437, 0-127 as ASCII."""
    return data.decode("cp437")


def raw_record(texts, value=0, spare=b"", lengths=None):
    """A record with any bytes at all, as other programs might write it."""
    out = bytearray()
    for i, (text, capacity) in enumerate(zip(texts, CAPACITIES)):
        length = len(text) if lengths is None else lengths[i]
        out += bytes([length]) + text[:capacity].ljust(capacity, b"\x00")
    out += struct.pack("<H", value) + spare.ljust(187, b"\x00")
    assert len(out) == RECORD_SIZE
    return bytes(out)


def dump_json_of_every_byte(runner, folder):
    if reason := needs_dump(runner):
        return reason
    every = bytes(range(256))
    texts = [every[240:256], every[0:14], every[14:34], every[34:48],
             every[48:55], every[55:135], every[135:215], every[215:240]]
    write(folder, "BBSLIST.INF",
          raw_record(texts, value=0x1234, spare=b"\xff" * 10) +
          raw_record([b'"quoted" \\ back'] + [b""] * 7))
    run = runner.dump(folder, ["--format", "json"])
    expect("status", run.status, 0)
    expect("what JSON cannot carry", run.stderr,
           b"bbslist-dump: BBSLIST.INF: record 1 holds spare bytes that are not zero, which "
           b"the JSON cannot carry: the record made of it again holds zeros there\n")
    got = json.loads(run.stdout.decode("utf-8"))
    expect("records", len(got), 2)
    expect("first record", got[0],
           dict(zip(LABELS, map(as_text, texts)), value=0x1234))
    expect("quotes and backslashes", got[1]["name"], '"quoted" \\ back')
    # Bytes 0x81, 0xC9 and 0xE1 stand in line6, line7 and line8.
    for label, letter in (("line6", "ü"), ("line7", "╔"), ("line8", "ß")):
        if letter not in got[0][label]:
            raise AssertionError(f"{label}: no {letter} in {got[0][label]!r}")


def dump_json_of_converted_list(runner, folder):
    if reason := needs_dump(runner):
        return reason
    write(folder, "BBSLIST.DAT", ALPHA + group(b"\xc9\xcd\xbb Caf\x82", b"tab\there"))
    runner.run(folder)
    for args in (["--format", "json"], ["--format=json", "BBSLIST.INF"]):
        run = runner.dump(folder, args)
        expect("status", run.status, 0)
        got = json.loads(run.stdout)
        expect("names", [r["name"] for r in got], ["Alpha BBS", "╔═╗ Café"])
        expect("second line", got[1]["line2"], "tab\there")
    expect("empty file", json.loads(runner.dump(folder, ["--format", "json", "-"]).stdout), [])


def dump_bad_records(runner, folder):
    if reason := needs_dump(runner):
        return reason
    good = record(b"Good")
    too_long = raw_record([b"x" * 20] + [b""] * 7, lengths=[25] + [0] * 7)
    with_cr = record(b"Has", b"", b"a\rb")
    cases = [
        ("left over bytes", good * 2 + b"\x05half", 1, group(b"Good", *[b""] * 7) * 2,
         b"5 bytes left over after record 2"),
        ("length above capacity", too_long + good, 1,
         group(b"x" * 20, *[b""] * 7) + group(b"Good", *[b""] * 7),
         b"record 1: name length 25 is above its capacity 20"),
        ("CR in a text", with_cr + good, 1,
         group(b"Has", b"", b"a\rb", *[b""] * 5) + group(b"Good", *[b""] * 7),
         b"record 1: line3 holds a CR"),
        ("padding, Value and Spare are not text: said, not faults",
         raw_record([b"Pad" + b"\xee" * 17] + [b""] * 7, value=7, spare=b"junk",
                    lengths=[3] + [0] * 7), 0,
         group(b"Pad", *[b""] * 7),
         b"record 1 holds bytes behind the text of name, a Value of 7 and spare bytes that "
         b"are not zero, which a list cannot carry: the record made of it again holds zeros "
         b"there"),
    ]
    for what, contents, status, output, message in cases:
        write(folder, "BBSLIST.INF", contents)
        run = runner.dump(folder)
        expect(f"{what}: status", run.status, status)
        expect(f"{what}: output", run.stdout, output)
        if not message:
            expect(f"{what}: messages", run.stderr, b"")
        elif message not in run.stderr or b"BBSLIST.INF" not in run.stderr:
            raise AssertionError(f"{what}: message {run.stderr!r}, wanted {message!r}"
                                 " naming the file")
    write(folder, "BBSLIST.INF", with_cr)
    expect("CR in JSON", runner.dump(folder, ["--format", "json"]).status, 0)
    # What each form cannot carry is said of each record, naming it and the
    # fields: JSON carries the Value, a list and CSV do not; converted again,
    # the dump of a list differs just there.
    behind = bytearray(record(b"Alpha", b"", b"Ames"))
    behind[36 + 1 + 4 + 2] = 0x41  # behind line3's text
    write(folder, "BBSLIST.INF", record(b"Good") + raw_record([b"Val"] + [b""] * 7, value=9) +
          bytes(behind))
    for form, words in (("dat", [b"record 2 holds a Value of 9, which a list cannot carry",
                                 b"record 3 holds bytes behind the text of line3, which a list"]),
                        ("json", [b"record 3 holds bytes behind the text of line3, which the "
                                  b"JSON cannot carry"]),
                        ("csv", [b"record 2 holds a Value of 9, which the CSV cannot carry",
                                 b"record 3 holds bytes behind the text of line3, which the CSV"])):
        run = runner.dump(folder, ["--format", form])
        said = run.stderr.splitlines()
        expect(f"{form}: status and lines", (run.status, len(said)), (0, len(words)))
        for line, wanted in zip(said, words):
            expect_says(f"{form}: the record and field", line, b"BBSLIST.INF: " + wanted)
    again = os.path.join(folder, "again")
    os.makedirs(again)
    write(again, "BBSLIST.DAT", runner.dump(folder).stdout)
    runner.run(again)
    first, second = read(folder, "BBSLIST.INF"), read(again, "BBSLIST.INF")
    expect("converted again, the records differ where the dump said",
           [i for i in range(len(first)) if first[i] != second[i]], [512 + 323, 1024 + 43])
    # The verdict of no record file takes more broken records than sound
    # ones: half broken is still a record file with faults.
    for contents, verdict in ((too_long + good, False), (too_long * 2 + good, True)):
        write(folder, "BBSLIST.INF", contents)
        said = b"does not look like a record file" in runner.dump(folder).stderr
        expect(f"no record file, of {len(contents) // 512} records", said, verdict)


def dump_missing_file(runner, folder):
    if reason := needs_dump(runner):
        return reason
    run = runner.dump(folder)
    expect("status", run.status, 1)
    expect("output", run.stdout, b"")
    if not run.stderr.startswith(b"bbslist-dump: cannot open BBSLIST.INF: ") or \
            len(run.stderr) < 45:
        raise AssertionError(f"message {run.stderr!r} gives no reason")


def dump_standard_input_and_letter_case(runner, folder):
    if reason := needs_dump(runner):
        return reason
    run = runner.dump(folder, ["-"], stdin=record(b"From stdin"))
    expect("standard input", run.stdout, group(b"From stdin", *[b""] * 7))
    write(folder, "bbslist.inf", record(b"Lower case"))
    expect("lower-case name", runner.dump(folder).stdout,
           group(b"Lower case", *[b""] * 7))


def dump_arguments(runner, folder):
    if reason := needs_dump(runner):
        return reason
    write(folder, "BBSLIST.INF", record(b"A"))
    expect_command_line(runner, "dump", folder,
                        [["--bogus"], ["a.inf", "b.inf"], ["--format", "xml"], ["--format"],
                         ["--separator", ";"], ["--format", "csv", "--separator", "tab"],
                         ["-o", "x"]])


def dump_real_failures(runner, folder):
    """A read that fails (the kernel refuses to read address 0 of
    /proc/self/mem) and standard output on a full disk."""
    if reason := needs_dump(runner):
        return reason
    write(folder, "BBSLIST.INF", record(b"A") * 3)
    with open("/dev/full", "wb") as full:
        status = subprocess.run(runner.emulator + [runner.tools["dump"]], cwd=folder,
                                stdout=full, stderr=subprocess.PIPE, timeout=60)
    expect("full disk: status", status.returncode, 1)
    if b"cannot write standard output" not in status.stderr:
        raise AssertionError(f"full disk: message {status.stderr!r}")
    if runner.on_windows:
        return "/proc/self/mem is Linux's"
    run = runner.dump(folder, ["/proc/self/mem"])
    expect("failed read: status", run.status, 1)
    if b"/proc/self/mem: cannot read record 1: " not in run.stderr:
        raise AssertionError(f"failed read: message {run.stderr!r}")


def dump_fields_and_decode(runner, folder):
    if reason := needs_dump(runner):
        return reason
    run = runner.dump(folder, ["--fields"])
    expect("--fields", json.loads(run.stdout),
           [{"name": label, "capacity": capacity} for label, capacity in zip(LABELS, CAPACITIES)])
    every = bytes(range(256))
    run = runner.dump(folder, ["--decode", "-"], stdin=every)
    expect("--decode: status", run.status, 0)
    # Text on Windows has CR LF line ends: the lone LF gets its CR there.
    wanted = as_text(every)
    if runner.on_windows:
        wanted = wanted.replace("\t\n", "\t\r\n")
    expect("--decode", run.stdout.decode("utf-8"), wanted)
    write(folder, "out.txt", b"Found: \xc9\xcd\xbb\r\n")
    expect("--decode FILE", runner.dump(folder, ["--decode", "out.txt"]).stdout,
           "Found: ╔═╗\r\n".encode())


ALL = [
    dump_round_trip, dump_fields_and_decode, dump_json_of_every_byte, dump_json_of_converted_list,
    dump_bad_records, dump_missing_file, dump_standard_input_and_letter_case,
    dump_arguments, dump_real_failures,
]
