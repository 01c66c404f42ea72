"""bbslist-import: lists from today's editors and from JSON, and the round
trip list -> records -> JSON -> list -> the same records."""
import json
import os
import random

from harness import (CAPACITIES, expect, expect_command_line, expect_says, group, names,
                     read, record, write)
from conditions import NOBODY, as_nobody
from dump_cases import LABELS, ROUND_TRIP_LISTS

OLD = b"the old list\r\n"


def needs_import(runner):
    for tool in ("import", "dump"):
        if not runner.tools.get(tool):
            return f"no bbslist-{tool} given"
    return None


def error_lines(stderr):
    return [line for line in stderr.split(b"\n") if b": error: " in line]


def import_text_line_ends(runner, folder):
    """Every kind of line end, a byte order mark and a last line without an
    end all give the same list; the texts arrive in code page 437."""
    if reason := needs_import(runner):
        return reason
    lines = [b"Z\xc3\xbcrich BBS", b"(503) 555-0142", b"\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97",
             b"", b"9600", b"tab\there", b"", b"last"]
    wanted = group(b"Z\x81rich BBS", b"(503) 555-0142", b"\xc9\xcd\xbb", b"", b"9600",
                   b"tab\there", b"", b"last")
    for what, text in (("LF", b"\n".join(lines) + b"\n"), ("CR LF", b"\r\n".join(lines)),
                       ("CR", b"\r".join(lines) + b"\r"),
                       ("mixed, with a byte order mark", b"\xef\xbb\xbf" + lines[0] + b"\r\n" +
                        b"\n".join(lines[1:4]) + b"\r" + b"\r\n".join(lines[4:]) + b"\n")):
        run = runner.tool("import", folder, stdin=text)
        expect(f"{what}: status and messages", (run.status, run.stderr), (0, b""))
        expect(f"{what}: list", run.stdout, wanted)
    write(folder, "list.txt", b"\n".join(lines))
    run = runner.tool("import", folder, ["--from=text", "list.txt"])
    expect("from a file", run.stdout, wanted)


def import_errors_write_nothing(runner, folder):
    if reason := needs_import(runner):
        return reason
    cases = [
        ("no code page 437 form", ["-"], b"ok\nPrice \xe2\x82\xac5\n",
         b"<stdin>:2:7: error: entry 1, line2: \xe2\x82\xac (U+20AC) has no form"),
        ("not UTF-8", [], b"Caf\x82\n", b"<stdin>:1:4: error: entry 1, name: byte 82"),
        ("an unknown key", ["--from", "json"], b'[{"name": "a", "phone": "1"}]',
         b"<stdin>:1:16: error: entry 1: unknown key"),
        ("a 513th entry", ["--from", "json"], b"[" + b",".join([b"{}"] * 513) + b"]",
         b"error: entry 513"),
    ]
    for what, args, text, message in cases:
        run = runner.tool("import", folder, args, stdin=text)
        expect(f"{what}: status and output", (run.status, run.stdout), (1, b""))
        if not any(line.startswith(message) or message in line
                   for line in error_lines(run.stderr)):
            raise AssertionError(f"{what}: {run.stderr!r} does not say {message!r}")


def import_output_replaces_only_clean_imports(runner, folder):
    if reason := needs_import(runner):
        return reason
    write(folder, "BBSLIST.DAT", OLD)
    write(folder, "bad.txt", b"\xe2\x80\x9cquoted\xe2\x80\x9d\n")
    run = runner.tool("import", folder, ["--output", "BBSLIST.DAT", "bad.txt"])
    expect("an input error: status", run.status, 1)
    expect("an input error: the old list", read(folder, "BBSLIST.DAT"), OLD)
    expect("an input error: no file left behind", names(folder), ["BBSLIST.DAT", "bad.txt"])
    write(folder, "good.txt", b"Alpha BBS\n")
    run = runner.tool("import", folder, ["good.txt", "--output", "BBSLIST.DAT"])
    expect("a clean import: status, output", (run.status, run.stdout), (0, b""))
    expect("a clean import: the new list", read(folder, "BBSLIST.DAT"),
           group(b"Alpha BBS"))
    expect("a clean import: no file left behind", names(folder),
           ["BBSLIST.DAT", "bad.txt", "good.txt"])


def import_output_in_a_locked_folder(runner, folder):
    """As the ordinary user, in a folder that user cannot write: the list is
    left as it was and nothing is made."""
    if reason := needs_import(runner):
        return reason
    write(folder, "BBSLIST.DAT", OLD)
    write(folder, "good.txt", b"Alpha BBS\n")
    as_nobody(folder)
    os.chmod(folder, 0o555)
    run = runner.tool("import", folder, ["--output", "BBSLIST.DAT", "good.txt"], user=NOBODY)
    expect("status", run.status, 1)
    expect_says("message", run.stderr, b"bbslist-import: cannot make a new file in the current "
                                       b"folder to replace BBSLIST.DAT: ")
    expect("the old list", read(folder, "BBSLIST.DAT"), OLD)
    expect("files", names(folder), ["BBSLIST.DAT", "good.txt"])


def import_output_on_full_disk(runner, folder):
    if reason := needs_import(runner):
        return reason
    with open("/dev/full", "wb") as full:
        run = runner.tool("import", folder, stdin=b"Alpha\n", stdout=full)
    expect("status", run.status, 1)
    expect_says("message", run.stderr, b"bbslist-import: cannot write standard output: ")


def import_limits_and_arguments(runner, folder):
    if reason := needs_import(runner):
        return reason
    run = runner.tool("import", folder, stdin=b"x" * ((16 << 20) + 1))
    expect("too large: status and output", (run.status, run.stdout), (1, b""))
    expect_says("too large: message", run.stderr, b"larger than 16 MiB")
    run = runner.tool("import", folder, ["missing.txt"])
    expect("missing input: status", run.status, 1)
    if not run.stderr.startswith(b"bbslist-import: cannot open missing.txt: "):
        raise AssertionError(f"missing input: message {run.stderr!r}")
    expect_command_line(runner, "import", folder,
                        [["--from", "xml"], ["--from"], ["--output"], ["a", "b"], ["--bogus"],
                         ["--format", "csv"], ["--encoding", "utf-9"], ["-x"],
                         ["--edits", "-", "--substitute-file", "s.json"]])
    run = runner.tool("import", folder, ["--format", "CSV"])
    expect_says("--format csv: the hint", run.stderr,
                b"--format is how the messages are given, text or json, not CSV; to read CSV, "
                b"give --from csv")
    for args in (["-h"], ["-V"], ["--from", "JSON", "-h"]):
        run = runner.tool("import", folder, args)
        expect(f"{args}: status", (run.status, run.stderr), (0, b""))
    run = runner.tool("import", folder, ["--from", "JSON"], stdin=b"[]")
    expect("--from JSON", run.status, 0)


def import_refuses_a_record_file(runner, folder):
    """A record file given for a list, as tab completion gives BBSLIST.INF
    for BBSLIST.DAT, is refused with a word naming bbslist-dump, in every
    way of reading and for --edits, and the list stays; lists of every kind
    the converter reads are never taken for one."""
    if reason := needs_import(runner):
        return reason
    listing = group(b"Alpha BBS", b"(503) 555-0142") + group(b"Beta", b"", b"Ames, IA")
    write(folder, "BBSLIST.DAT", listing)
    expect("conversion", runner.run(folder).status, 0)
    write(folder, "edits.json", b'[{"op": "cut-all"}]')
    for args in (["BBSLIST.INF"], ["--from", "csv", "BBSLIST.INF"], ["--from", "json", "BBSLIST.INF"],
                 ["--encoding", "cp437", "BBSLIST.INF"], ["--edits", "edits.json", "BBSLIST.INF"]):
        run = runner.tool("import", folder, args + ["--output", "BBSLIST.DAT"])
        expect(f"{args}: status, and the list stays", (run.status, read(folder, "BBSLIST.DAT")),
               (1, listing))
        expect_says(f"{args}: the word", run.stderr,
                    b"BBSLIST.INF is a record file, as bbslist writes BBSLIST.INF, not a list: "
                    b"bbslist-dump makes a list of its records (bbslist-dump BBSLIST.INF > "
                    b"BBSLIST.DAT)")
    for what, data in list(ROUND_TRIP_LISTS.items()) + [
            (f"generated list {i}", data) for i, data in enumerate(generated_lists(20))]:
        run = runner.tool("import", folder, ["--encoding", "cp437"], stdin=data)
        if b"record file" in run.stderr:
            raise AssertionError(f"{what}: taken for a record file")


def generated_lists(count):
    """Lists of every kind of byte and line end, from a fixed seed: texts
    with high, control and LF bytes, overlong lines, bare CRs, short groups
    and end marks."""
    rng = random.Random(437)
    alphabet = bytes(b for b in range(256) if b not in (13, 26))
    for _ in range(count):
        out = b""
        for _ in range(rng.randint(1, 40)):
            text = bytes(rng.choice(alphabet) for _ in range(rng.choice([0, 3, 15, 90])))
            out += text + rng.choice([b"\r\n", b"\r\n", b"\r"])
        if rng.random() < 0.3:
            out += b"\x1a" + bytes(rng.randrange(256) for _ in range(5))
        yield out


def round_trip_each(runner, folder, form, also=None, dump_args=(), generated=20, refused=None):
    """Every kind of record the converter makes, dumped as `form` (with
    `dump_args`), imported with --from `form` and converted again, gives the
    same record file; `also(what, dumped, again)` checks more of each, in
    the folder `again` that holds what came back. `generated` lists of
    random bytes join the fixed ones. The record files for which
    `refused(folder)` is true are dumped with a note that the import
    refuses them, and it does."""
    lists = dict(ROUND_TRIP_LISTS)
    lists.update((f"generated list {i}", data)
                 for i, data in enumerate(generated_lists(generated)))
    first, again = os.path.join(folder, "first"), os.path.join(folder, "again")
    os.makedirs(first, exist_ok=True)
    os.makedirs(again, exist_ok=True)
    for what, listing in lists.items():
        write(first, "BBSLIST.DAT", listing)
        expect(f"{what}: conversion", runner.run(first).status, 0)
        dumped = runner.dump(first, ["--format", form, *dump_args])
        if os.path.exists(os.path.join(again, "BBSLIST.DAT")):
            os.remove(os.path.join(again, "BBSLIST.DAT"))
        run = runner.tool("import", again, ["--from", form, "--output", "BBSLIST.DAT"],
                          stdin=dumped.stdout)
        if refused and refused(first):
            expect(f"{what}: dump", (dumped.status, dumped.stderr.count(b"\n")), (0, 1))
            expect_says(f"{what}: the dump's note", dumped.stderr, b"bbslist-import refuses")
            expect(f"{what}: refused", (run.status, os.path.exists(os.path.join(again,
                                                                                "BBSLIST.DAT"))),
                   (1, False))
            continue
        expect(f"{what}: dump", (dumped.status, dumped.stderr), (0, b""))
        expect(f"{what}: import", (run.status, error_lines(run.stderr)), (0, []))
        expect(f"{what}: conversion of the import", runner.run(again).status, 0)
        expect(f"{what}: records after the round trip",
               read(again, "BBSLIST.INF"), read(first, "BBSLIST.INF"))
        if also:
            also(what, dumped.stdout, again)


def import_json_round_trip(runner, folder):
    """Every kind of record the converter makes comes back from its JSON:
    dump, import and convert again give the same record file."""
    if reason := needs_import(runner):
        return reason
    round_trip_each(runner, folder, "json")


def import_text_converts_as_typed(runner, folder):
    """A list typed in a UTF-8 editor, imported and converted, holds what
    was typed, each line cut to its field, as bbslist-dump shows it."""
    if reason := needs_import(runner):
        return reason
    typed = ["Zürich BBS", "(044) 555-01234", "Zürich, Schweiz", "", "28800",
             "╔═══ Türen, Spiele ═══╗", "Sysop: Jürg Müller", "FidoNet 2:301/1"] * 2
    write(folder, "typed.txt", "\n".join(typed).encode("utf-8") + b"\n")
    run = runner.tool("import", folder, ["--output", "BBSLIST.DAT", "typed.txt"])
    expect("status", run.status, 0)
    expect("one warning, for the long phone number, in each entry, and what was written",
           [line.split(b": warning: ")[0] for line in run.stderr.split(b"\n") if line],
           [b"typed.txt:2:15", b"typed.txt:10:15",
            b"bbslist-import: wrote 2 entries to BBSLIST.DAT"])
    expect("conversion", runner.run(folder).status, 0)
    got = json.loads(runner.dump(folder, ["--format", "json"]).stdout)
    for i, entry in enumerate(got):
        for j, (label, capacity) in enumerate(zip(LABELS, CAPACITIES)):
            expect(f"entry {i + 1} {label}", entry[label], typed[i * 8 + j][:capacity])
    expect("records", read(folder, "BBSLIST.INF")[:512],
           record(*[t.encode("cp437") for t in typed[:8]]))


ALL = [import_text_line_ends, import_errors_write_nothing,
       import_output_replaces_only_clean_imports, import_output_in_a_locked_folder,
       import_output_on_full_disk, import_limits_and_arguments, import_json_round_trip,
       import_text_converts_as_typed, import_refuses_a_record_file]
