"""bbslist-check: what the converter will do with a list, as editors read it."""
import json
import os

from harness import expect, expect_command_line, expect_says, group, peak_run, write
from cases import ALPHA

LF_LIST = b"Z\xc3\xbcrich BBS\n(503) 555-0142\nZ\xc3\xbcrich\n4\n5\n6\n7\n8\n"
# Read as the converter reads it: one line, cut after 20 bytes; its UTF-8
# is told once the list has been read.
LF_PLACES = ["1:%d" % (LF_LIST.index(b"\n") + 1), "1:21", "1:1", "1:2"]


def needs_check(runner):
    return None if runner.tools.get("check") else "no bbslist-check given"


def finding_places(stdout, name=b"BBSLIST.DAT"):
    """The FILE:LINE:COLUMN of each finding line, each checked for the form
    editors read."""
    places = []
    for line in stdout.split(b"\n")[:-1]:
        place, sep, text = line.partition(b": warning: ")
        if not sep or not text or not place.startswith(name + b":"):
            raise AssertionError(f"not a finding line: {line!r}")
        places.append(place[len(name) + 1:].decode())
    return places


# Lists and the places of their findings, with words each finding must hold.
FINDINGS = {
    "a sound list": (ALPHA + ALPHA + b"\x1a", []),
    "the new user's list: UTF-8, LF ends, a long phone number":
        (LF_LIST, list(zip(LF_PLACES, [b"LF without a CR",
                                       b"drops the last %d" % (len(LF_LIST) - 20),
                                       b"only 1 of its 8 lines",
                                       b"C3 BC are \xc3\xbc (U+00FC)"]))),
    "a cut in the second entry":
        (ALPHA + group(b"Beta", b"(503) 555-01423"), [("10:15", b"entry 2, line2"),
                                                        ("9:1", b"only 2 of its 8")]),
    "a blank line after the last entry": (ALPHA + b"\r\n", [("9:1", b"a blank line")]),
    "bytes after the Ctrl-Z": (ALPHA + b"\x1agarbage", [("9:1", b"the 7 bytes behind it")]),
    "an empty list": (b"", [("1:1", b"the list is empty")]),
    "a 513th entry": (ALPHA * 513, [("4097:1", b"entry 513 of 513 starts here")]),
    "names full of ESC and BEL, a tab, a DEL beyond the field":
        (group(b"\x1b]0;PWNED\x07\x1b[2J", b"a\tb") + b"\x7f" * 8 + b"A" * 12 + b"\x7f" +
         b"\r\n" * 6 + group(b"x\x1b[5m", *[b""] * 7),
         [("3:21", b"drops the last 1"), ("1:1", b"entry 1, name: the field holds byte 1Bh, ESC"),
          ("1:10", b"byte 07h, BEL, which rings the bell"),
          ("3:1", b"line3: the field holds byte 7Fh, DEL, which a terminal shows as nothing; "
                  b"the record keeps it as it is, for the MS-DOS programs that read it to print "
                  b"(8 times in the list's fields; reported once for this byte)")]),
}


def check_findings(runner, folder):
    if reason := needs_check(runner):
        return reason
    for what, (listing, wanted) in FINDINGS.items():
        write(folder, "BBSLIST.DAT", listing)
        run = runner.tool("check", folder)
        expect(f"{what}: status", run.status, 1 if wanted else 0)
        expect(f"{what}: errors", run.stderr, b"")
        expect(f"{what}: places", finding_places(run.stdout), [p for p, _ in wanted])
        for line, (_, words) in zip(run.stdout.split(b"\n"), wanted):
            if words not in line:
                raise AssertionError(f"{what}: {line!r} does not say {words!r}")


def check_clean_example(runner, folder):
    """The project's example list is what a well-kept list looks like."""
    if reason := needs_check(runner):
        return reason
    example = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "BBSLIST.DAT")
    with open(example, "rb") as f:
        write(folder, "BBSLIST.DAT", f.read())
    run = runner.tool("check", folder)
    expect("example: status, output", (run.status, run.stdout, run.stderr), (0, b"", b""))


def check_json(runner, folder):
    """The same findings for programs, as JSON."""
    if reason := needs_check(runner):
        return reason
    write(folder, "BBSLIST.DAT", LF_LIST)
    lines = runner.tool("check", folder)
    run = runner.tool("check", folder, ["--format", "json"])
    expect("status", run.status, 1)
    got = json.loads(run.stdout)
    expect("places", [f"{f['line']}:{f['column']}" for f in got], LF_PLACES)
    expect("kinds", [f["kind"] for f in got], ["lone-lf", "cut", "short-entry", "utf8"])
    expect("entries and fields", [(f["entry"], f["field"]) for f in got],
           [(1, "name"), (1, "name"), (1, None), (1, "name")])
    expect("bytes dropped", got[1]["count"], len(LF_LIST) - 20)
    expect("what is dropped, decoded", got[1]["dropped"], LF_LIST[20:60].decode("cp437"))
    expect("the lines of UTF-8", got[3]["count"], 1)
    expect("the same words", [f["text"].encode() for f in got],
           [line.split(b": warning: ", 1)[1] for line in lines.stdout.split(b"\n")[:-1]])
    write(folder, "BBSLIST.DAT", ALPHA)
    expect("a sound list", json.loads(runner.tool("check", folder, ["--format=json"]).stdout), [])


def check_names_and_arguments(runner, folder):
    if reason := needs_check(runner):
        return reason
    run = runner.tool("check", folder)
    expect("missing list: status", run.status, 2)
    if not run.stderr.startswith(b"bbslist-check: cannot open BBSLIST.DAT: ") or \
            len(run.stderr) < 45:
        raise AssertionError(f"missing list: message {run.stderr!r} gives no reason")
    write(folder, "bbslist.dat", ALPHA + b"\r\n")
    expect("lower-case name", finding_places(runner.tool("check", folder).stdout), ["9:1"])
    write(folder, "other.txt", b"")
    expect("a name given", finding_places(runner.tool("check", folder, ["other.txt"]).stdout,
                                          b"other.txt"), ["1:1"])
    run = runner.tool("check", folder, ["-"], stdin=LF_LIST)
    expect("standard input", finding_places(run.stdout, b"<stdin>"), LF_PLACES)
    expect_command_line(runner, "check", folder,
                        [["--bogus"], ["a.dat", "b.dat"], ["--format", "xml"], ["--format"]])


def check_real_failures(runner, folder):
    """Standard output on a full disk, and a read that fails."""
    if reason := needs_check(runner):
        return reason
    write(folder, "BBSLIST.DAT", b"")
    with open("/dev/full", "wb") as full:
        run = runner.tool("check", folder, stdout=full)
    expect("full disk: status", run.status, 2)
    expect_says("full disk", run.stderr, b"bbslist-check: cannot write standard output: ")
    if runner.on_windows:
        return "/proc/self/mem is Linux's"
    run = runner.tool("check", folder, ["/proc/self/mem"])
    expect("failed read: status", run.status, 2)
    if not run.stderr.startswith(b"bbslist-check: cannot read /proc/self/mem: "):
        raise AssertionError(f"failed read: message {run.stderr!r}")


def check_one_gigabyte_line(runner, folder):
    """A 1 GiB line of UTF-8 text is checked in bounded memory: the check
    streams like the converter."""
    if reason := needs_check(runner):
        return reason
    path = os.path.join(folder, "BBSLIST.DAT")
    with open(path, "wb") as f:
        f.write(b"\xc3\xbc" * (1 << 19))
        f.truncate(1 << 30)  # the rest sparse: NUL bytes, no disk used
    run, peak_mib = peak_run(runner, runner.emulator + [runner.tools["check"]], folder)
    expect("status", run.status, 1)
    expect("places", finding_places(run.stdout), ["1:%d" % ((1 << 20) + 1), "1:21", "1:1", "1:1"])
    expect_says("the cut counted whole", run.stdout, b"drops the last %d" % ((1 << 30) - 20))
    if not runner.emulator and peak_mib > runner.memory_bound_mib:
        raise AssertionError(f"peak memory {peak_mib:.1f} MiB, bound "
                             f"{runner.memory_bound_mib} MiB")


def check_tells_what_the_whole_text_is(runner, folder):
    """A list in code page 850, whose byte of Ø Python's codec cp850 names;
    the dump's own CSV, with either separator, told alone as CSV, naming
    --from csv; UTF-8 told once for a whole list of it, counting its lines;
    the byte order mark by its name."""
    if reason := needs_check(runner) or (None if runner.tools.get("dump") else "no dump"):
        return reason
    lines = ["KØBENHAVN BBS", "+45 5555 0101", "København", "", "9600", "", "", ""]
    write(folder, "BBSLIST.DAT", "\r\n".join(lines).encode("cp850") + b"\r\n")
    run = runner.tool("check", folder)
    expect("code page 850: one finding", finding_places(run.stdout), ["1:2"])
    expect_says("code page 850: the letter, by Python's codec", run.stdout,
                "byte 9D and the others beyond ASCII read as code page 850, which MS-DOS wrote "
                f"in western Europe: this one is {bytes([0x9D]).decode('cp850')} there, but the "
                f"record file holds code page 437 and shows it as "
                f"{bytes([0x9D]).decode('cp437')}; import the list with bbslist-import "
                "--encoding cp850".encode())
    example = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "BBSLIST.DAT")
    with open(example, "rb") as f:
        write(folder, "BBSLIST.DAT", f.read())
    expect("the example: converted", runner.run(folder).status, 0)
    for separator in (",", ";"):
        dumped = runner.dump(folder, ["--format", "csv", "--separator", separator]).stdout
        run = runner.tool("check", folder, ["-"], stdin=dumped)
        expect(f"CSV with {separator!r}: one finding, alone", finding_places(run.stdout, b"<stdin>"),
               ["1:1"])
        expect_says(f"CSV with {separator!r}", run.stdout, b"bbslist-import --from csv")
    utf8 = "\r\n".join(["Zürich", "(044) 555-0123", "Zürich", "", "", "Türen", "", ""] * 3)
    run = runner.tool("check", folder, ["-"], stdin=utf8.encode() + b"\r\n")
    expect("UTF-8: once", finding_places(run.stdout, b"<stdin>"), ["1:2"])
    expect_says("UTF-8: its lines counted", run.stdout, b"9 lines of the list are UTF-8 text")
    run = runner.tool("check", folder, ["-"], stdin=b"\xef\xbb\xbf" + ALPHA)
    expect_says("a byte order mark", run.stdout, b"bytes EF BB BF are a UTF-8 byte order mark")
    return None


ALL = [check_findings, check_clean_example, check_json, check_names_and_arguments,
       check_real_failures, check_one_gigabyte_line, check_tells_what_the_whole_text_is]
