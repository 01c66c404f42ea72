"""bbslist-import --output as the system follows paths, and --edits as
strictly and as cheaply as the rest of the import: a link that the rule of
sticky folders forbids, standard streams that stay streams, a name near the
longest a folder takes, a read-only file system, the converter's limit of
512 entries, strict edits with places, every bidirectional control escaped,
and the messages in JSON beside their text."""
import json
import os
import subprocess

from harness import expect, expect_says, group, names, read, write
from conditions import NOBODY, as_nobody
from import_cases import needs_import
from safety_cases import NEW, OLD, TEXT, imported, posix_only, wrote

STRANGER = 12345  # a user that is neither root, nor nobody, nor the folder's owner


def output_refuses_links_sticky_folders_forbid(runner, folder):
    """A link in a sticky folder that anyone may write, owned by neither the
    folder's owner nor the user running the import, is not followed, as
    root and as the ordinary user, whatever the host's sysctl says; a link
    there of the user's own is."""
    if reason := needs_import(runner) or posix_only(runner, "a sticky folder"):
        return reason
    if os.geteuid() != 0:
        return "making a link of another user's needs root"
    shared = os.path.join(folder, "shared")
    os.mkdir(shared)
    os.chmod(shared, 0o1777)
    os.mkdir(os.path.join(folder, "private"))
    write(os.path.join(folder, "private"), "BBSLIST.DAT", OLD)
    os.chmod(os.path.join(folder, "private", "BBSLIST.DAT"), 0o666)
    target = os.path.join(folder, "private", "BBSLIST.DAT")
    os.symlink(target, os.path.join(shared, "planted"))
    os.lchown(os.path.join(shared, "planted"), STRANGER, STRANGER)
    as_nobody(folder)
    for who, user in (("root", None), ("nobody", NOBODY)):
        run = imported(runner, folder, "shared/planted", user=user)
        expect(f"as {who}: status", run.status, 1)
        expect_says(f"as {who}: why", run.stderr,
                    b"cannot write shared/planted: it leads through the symbolic link "
                    b"./shared/planted, which lies in a folder that anyone may write")
        expect(f"as {who}: the file is as it was", read(folder, "private/BBSLIST.DAT"), OLD)
    os.symlink(target, os.path.join(shared, "mine"))
    os.lchown(os.path.join(shared, "mine"), NOBODY, NOBODY)
    run = imported(runner, folder, "shared/mine", user=NOBODY)
    expect("a link of the user's own: status", (run.status, run.stderr),
           (0, wrote(1, "shared/mine")))
    expect("a link of the user's own: the file it leads to", read(folder, "private/BBSLIST.DAT"),
           NEW)
    return None


def output_to_standard_streams(runner, folder):
    """-, /dev/stdout, /dev/stderr and /dev/fd/N are written through the
    stream that is open, appending where it appends, into a pipe too; the
    file behind it is never replaced."""
    if reason := needs_import(runner) or posix_only(runner, "/dev/stdout"):
        return reason
    write(folder, "in.txt", TEXT)
    command = runner.emulator + [runner.tools["import"]]
    for name in ("-", "/dev/stdout"):
        write(folder, "app.txt", b"earlier\n")
        with open(os.path.join(folder, "app.txt"), "ab") as appended:
            done = subprocess.run(command + ["--output", name, "in.txt"], cwd=folder,
                                  stdout=appended, stderr=subprocess.PIPE, timeout=60)
        expect(f"{name} >> app.txt: status", (done.returncode, done.stderr),
               (0, wrote(1, "standard output" if name == "-" else name)))
        expect(f"{name} >> app.txt: appended", read(folder, "app.txt"), b"earlier\n" + NEW)
        done = subprocess.run(command + ["--quiet", "--output", name, "in.txt"], cwd=folder,
                              capture_output=True, timeout=60)
        expect(f"{name} into a pipe, quiet", (done.returncode, done.stdout, done.stderr),
               (0, NEW, b""))
    write(folder, "run.log", b"logged\n")
    with open(os.path.join(folder, "run.log"), "ab") as log:
        done = subprocess.run(command + ["-q", "--output", "/dev/stderr", "in.txt"], cwd=folder,
                              stdout=subprocess.PIPE, stderr=log, timeout=60)
    expect("/dev/stderr 2>> run.log", (done.returncode, read(folder, "run.log")),
           (0, b"logged\n" + NEW))
    done = subprocess.run(["bash", "-c", 'exec 7>>fd7.txt; "$@" --output /dev/fd/7 in.txt', "-"] +
                          command, cwd=folder, capture_output=True, timeout=60)
    expect("/dev/fd/7", (done.returncode, read(folder, "fd7.txt")), (0, NEW))
    expect("nothing made beside them", names(folder), ["app.txt", "fd7.txt", "in.txt", "run.log"])
    return None


def output_names_near_the_longest(runner, folder):
    """A list named with 250 bytes is saved: the new file beside it is
    named short enough for the folder."""
    if reason := needs_import(runner):
        return reason
    name = "B" * 246 + ".DAT"
    write(folder, name, OLD)
    run = runner.tool("import", folder, ["-qo", name], stdin=TEXT)
    expect("status", (run.status, run.stderr), (0, b""))
    expect("the new list", read(folder, name), NEW)
    expect("nothing left beside it", names(folder), [name])
    return None


def output_on_a_read_only_file_system(runner, folder):
    """A list on a file system mounted read-only is named as such, and left
    as it was. The mount is made in a namespace of the test's own."""
    if reason := needs_import(runner) or posix_only(runner, "a mount"):
        return reason
    mounted = os.path.join(folder, "mnt")
    os.mkdir(mounted)
    script = ('mount -t tmpfs -o size=1m tmpfs "$1" && printf old > "$1/BBSLIST.DAT" && '
              'mount -o remount,ro "$1" && shift && printf "Alpha\\n" | "$@"; echo "status $?"; '
              'cat "$0/mnt/BBSLIST.DAT"')
    done = subprocess.run(["unshare", "-m", "sh", "-c", script, folder, mounted] +
                          runner.emulator + [runner.tools["import"], "--output",
                                             os.path.join(mounted, "BBSLIST.DAT")],
                          capture_output=True, timeout=60)
    if b"status" not in done.stdout:
        return "no mount can be made here: " + done.stderr.decode(errors="replace").strip()
    expect("status and the old list", done.stdout.split(b"status ")[1], b"1\nold")
    expect_says("why", done.stderr, b"it is on a file system that is read-only")
    return None


def edits_keep_the_converters_limit(runner, folder):
    """An insert that would make a 513th entry, or a move past the 512th
    place, is an error at the edit's place and writes nothing; a list of 600
    entries can still be edited and trimmed, and an insert at the count plus
    two names the entry the list lacks."""
    if reason := needs_import(runner):
        return reason
    full = b"x\r\n" * (8 * 512)
    write(folder, "full.dat", full)
    for what, edit, words in (
            ("insert at the end", '{"op": "insert", "entry": 513}', b"an insert would make one more"),
            ("insert in front", '{"op": "insert", "entry": 1}', b"an insert would make one more"),
            ("insert at the count plus two", '{"op": "insert", "entry": 514}',
             b"the list has no entry 514")):
        write(folder, "edits.json", f"[\n  {edit}\n]".encode())
        run = runner.tool("import", folder, ["--edits", "edits.json", "full.dat"])
        expect(f"{what}: status and output", (run.status, run.stdout), (1, b""))
        expect_says(f"{what}: at the edit's place", run.stderr, b"edits.json:2:3: error: edit 1: ")
        expect_says(f"{what}: why", run.stderr, words)
    six_hundred = b"".join(b"n%d\r\n" % n + b"\r\n" * 7 for n in range(600))
    write(folder, "long.dat", six_hundred)
    write(folder, "edits.json", b'[{"op": "move", "entry": 600, "to": 513}]')
    run = runner.tool("import", folder, ["--edits", "edits.json", "long.dat"])
    expect("a move past the 512th place: status", run.status, 1)
    expect_says("a move past the 512th place", run.stderr, b"past the 512 entries")
    trim = [{"op": "move", "entry": 600, "to": 1}] + [{"op": "delete", "entry": 513}] * 88
    trim.append({"op": "set", "entry": 2, "field": "line2", "text": "x"})
    write(folder, "edits.json", json.dumps(trim).encode())
    run = runner.tool("import", folder, ["--edits", "edits.json", "--output", "BBSLIST.DAT",
                                         "long.dat"])
    expect("600 entries moved and trimmed: status", (run.status, run.stderr),
           (0, wrote(512, "BBSLIST.DAT")))
    converted = runner.run(folder)
    expect("the converter reads it", converted.status, 0)
    names_found = converted.stdout.split(b"\r\n")[:-2]
    expect("entries", len(names_found), 512)
    expect("the moved entry first, then the rest", names_found[:3],
           [b"Found: n599", b"Found: n0", b"Found: n1"])
    expect("the set line", read(folder, "BBSLIST.DAT").split(b"\r\n")[9], b"x")
    return None


def split_into_parts(runner, folder):
    """--split writes a list of more than 512 entries as BBSLIST1.DAT,
    BBSLIST2.DAT ..., each of at most 512, byte for byte the parts the page
    makes, by edits that delete the other entries; text, CSV and JSON of
    more entries are taken for it; a part left from before is told of; a
    part that cannot be written stops the run, naming those written."""
    if reason := needs_import(runner):
        return reason
    # A list of 1100 entries, an overlong line, lines ended by CR alone and
    # text behind the end mark, which every part keeps at its end.
    listing = b"".join(b"n%d\r" % n + b"x" * (n % 90) + b"\r\n" + b"\r\n" * 6
                       for n in range(1100))
    listing += b"\x1atail"
    write(folder, "long.dat", listing)
    write(folder, "nothing.json", b"[]")
    run = runner.tool("import", folder, ["--split", "--edits", "nothing.json", "long.dat"])
    expect("status", run.status, 0)
    expect("the closing line", run.stderr,
           b"bbslist-import: wrote 1100 entries in 3 parts: BBSLIST1.DAT (512 entries), "
           b"BBSLIST2.DAT (512 entries) and BBSLIST3.DAT (76 entries)\n")
    for part, (first, count) in enumerate(((0, 512), (512, 512), (1024, 76)), start=1):
        # The page's own edits for the part.
        edits = [{"op": "delete", "entry": 1}] * first + \
            [{"op": "delete", "entry": count + 1}] * (1100 - first - count)
        write(folder, "edits.json", json.dumps(edits).encode())
        page = runner.tool("import", folder, ["--edits", "edits.json", "long.dat"])
        name = f"BBSLIST{part}.DAT"
        expect(f"{name}: as the page makes it", read(folder, name), page.stdout)
        os.makedirs(os.path.join(folder, "run"), exist_ok=True)
        write(os.path.join(folder, "run"), "BBSLIST.DAT", read(folder, name))
        converted = runner.run(os.path.join(folder, "run"))
        expect(f"{name}: the converter reads it whole", converted.status, 0)
        found = converted.stdout.split(b"\r\n")[:-2]
        expect(f"{name}: its entries", (len(found), found[0]),
               (count, b"Found: n%d" % first))
    text = b"".join(b"Board %d\n" % n + b"\n" * 7 for n in range(600))
    run = runner.tool("import", folder, ["--split"], stdin=text)
    expect("text of 600 entries: status", run.status, 0)
    expect_says("text of 600 entries", run.stderr, b"in 2 parts: BBSLIST1.DAT (512 entries) "
                                                   b"and BBSLIST2.DAT (88 entries)")
    expect("text: the second part", read(folder, "BBSLIST2.DAT").split(b"\r\n")[0], b"Board 512")
    expect_says("text: the third part from before", run.stderr,
                b"BBSLIST3.DAT is there from before and is no part of this list")
    rows = "name\r\n" + "".join(f"row {n}\r\n" for n in range(513))
    run = runner.tool("import", folder, ["--split", "--from", "csv", "-q"], stdin=rows.encode())
    expect("CSV of 513 rows", (run.status, read(folder, "BBSLIST2.DAT")[:9]), (0, b"row 512\r\n"))
    os.remove(os.path.join(folder, "BBSLIST2.DAT"))
    os.mkdir(os.path.join(folder, "BBSLIST2.DAT"))
    run = runner.tool("import", folder, ["--split", "--from", "json"],
                      stdin=json.dumps([{"name": f"j{n}"} for n in range(520)]).encode())
    expect("a part that cannot be written: status", run.status, 1)
    expect_says("a part that cannot be written", run.stderr, b"cannot write BBSLIST2.DAT")
    expect_says("the parts written before it", run.stderr,
                b"the parts before it were written: BBSLIST1.DAT (512 entries)")
    run = runner.tool("import", folder, ["--split", "--output", "x.dat"], stdin=b"a\n")
    expect("with --output", (run.status, run.stdout), (2, b""))
    return None


def edits_say_what_a_kept_tail_fills(runner, folder):
    """A text set shorter than its field on an overlong line, with the rest
    of the line kept behind it: the warning names the entry, the field and
    what the converter reads, which is what the record holds; a text that
    fills the field, or one set without keep-tail, says nothing."""
    if reason := needs_import(runner):
        return reason
    write(folder, "BBSLIST.DAT", group(b"Board", b"2", b"3", b"D" * 100))
    for what, edit, said, line4 in (
            ("shorter, the tail kept", {"text": "xy", "keep-tail": True}, True, b"xy" + b"D" * 86),
            ("filling the field", {"text": "x" * 14, "keep-tail": True}, False,
             b"x" * 14 + b"D" * 86),
            ("shorter, no tail kept", {"text": "xy"}, False, b"xy")):
        edit = {"op": "set", "entry": 1, "field": "line4", **edit}
        write(folder, "edits.json", json.dumps([edit]).encode())
        run = runner.tool("import", folder, ["--quiet", "--edits", "edits.json", "--output",
                                             "OUT.DAT", "BBSLIST.DAT"])
        expect(f"{what}: status", run.status, 0)
        expect(f"{what}: the line", read(folder, "OUT.DAT").split(b"\r\n")[3], line4)
        if not said:
            expect(f"{what}: nothing said", run.stderr, b"")
            continue
        expect_says(f"{what}: the warning", run.stderr,
                    b"edits.json:1:54: warning: edit 1: entry 1, line4: the text has 2 of the "
                    b"field's 14 characters")
        shown = run.stderr.split(b"the converter reads \"")[1].split(b"\"")[0]
        write(folder, "BBSLIST.DAT.bak", read(folder, "BBSLIST.DAT"))
        write(folder, "BBSLIST.DAT", read(folder, "OUT.DAT"))
        expect(f"{what}: the converter", runner.run(folder).status, 0)
        dumped = runner.tool("dump", folder, ["--format", "json"])
        expect(f"{what}: the record holds what the warning says",
               json.loads(dumped.stdout)[0]["line4"].encode(), shown)
        write(folder, "BBSLIST.DAT", read(folder, "BBSLIST.DAT.bak"))
    return None


def edits_read_strictly(runner, folder):
    """A key given twice, a key that is unknown or that the edit does not
    take, and JSON that does not parse are errors at their places."""
    if reason := needs_import(runner):
        return reason
    write(folder, "BBSLIST.DAT", b"A\r\n")
    for what, text, place, words in (
            ("a key twice", '[{"op": "delete", "op": "insert", "entry": 1}]', "1:19",
             b'edit 1: "op" is given twice'),
            ("an unknown key", '[\n {"op": "delete", "entry": 1, "colour": "red"}]', "2:31",
             b'edit 1: unknown key "colour"'),
            ("a key the edit does not take", '[{"op": "delete", "entry": 1, "to": 2}]', "1:2",
             b'edit 1: "delete" takes no "to"; it takes "entry"'),
            ("a parse error", '[\n  {"op": "cut-all"},\n  {"op" "x"}]', "3:11",
             b"not valid JSON: syntax error"),
            ("not an array", '{"op": "cut-all"}', "1:1", b"the edits are an object"),
            ("a text that is a number", '[{"op": "set", "entry": 1, "field": "name", "text": 5}]',
             "1:45", b'edit 1: "text" must be a string, not 5, a number'),
            ("a place with a fraction", '[{"op": "delete", "entry": 1.5}]', "1:19",
             b'edit 1: "entry" must be a whole number from 1, not 1.5, a number with a '
             b'fraction'),
            ("a place beyond any list", '[{"op": "delete", "entry": 18446744073709551617}]',
             "1:19", b'edit 1: "entry" must be a whole number from 1, not '
             b'18446744073709551617, a number beyond any list'),
            ("a place below 1", '[{"op": "move", "entry": 1, "to": -1e0}]', "1:29",
             b'edit 1: "to" must be a whole number from 1, not -1e0, a number below 1')):
        write(folder, "edits.json", text.encode())
        run = runner.tool("import", folder, ["--edits", "edits.json", "BBSLIST.DAT"])
        expect(f"{what}: status and output", (run.status, run.stdout), (1, b""))
        expect_says(f"{what}: its place and words", run.stderr,
                    f"edits.json:{place}: error: ".encode() + words)
    # A whole number written as a script may write it is the place it says.
    a, b = group(b"A", *[b""] * 7), group(b"B", *[b""] * 7)
    write(folder, "BBSLIST.DAT", a + b)
    write(folder, "edits.json", b'[{"op": "move", "entry": 2.0, "to": 1e0}]')
    run = runner.tool("import", folder, ["--edits", "edits.json", "BBSLIST.DAT"])
    expect("2.0 and 1e0: the list", (run.status, run.stdout), (0, b + a))
    return None


def every_bidirectional_control_escaped(runner, folder):
    """Every character of Unicode's Bidi_Control set and the line and
    paragraph separators reach a terminal as escapes, never raw."""
    if reason := needs_import(runner):
        return reason
    controls = [0x061C, 0x200E, 0x200F, 0x2028, 0x2029] + list(range(0x202A, 0x202F)) + \
        list(range(0x2066, 0x206A))
    for code in controls:
        key = f"k{chr(code)}x"
        run = runner.tool("import", folder, ["--from", "json"],
                          stdin=json.dumps([{key: ""}], ensure_ascii=False).encode())
        expect(f"U+{code:04X}: status", run.status, 1)
        if chr(code).encode() in run.stderr:
            raise AssertionError(f"U+{code:04X} reaches the terminal raw: {run.stderr!r}")
        expect_says(f"U+{code:04X}: as an escape", run.stderr, f"k\\u{code:04x}x".encode())
    return None


def messages_in_json_beside_their_text(runner, folder):
    """--format json says the same messages as the text form, one JSON line
    each, with their data: kind, severity, place, entry, field, character,
    substitute and the options named."""
    if reason := needs_import(runner):
        return reason
    inputs = [
        ([], "S\u00e3o Paulo\n(011) 555-0123456\n\u20ac\n".encode()),
        (["--substitute"], "S\u00e3o Paulo\n(011) 555-0123456\n".encode()),
        ([], b"Caf\xe9\n"),
        ([], b"a\n\nb\n" * 4),
        (["--from", "json"], b'[{"name": "x", "phone": 1}]'),
        ([], b'[{"name": "x"}]'),
        (["missing.txt"], b""),
    ]
    for args, stdin in inputs:
        text = runner.tool("import", folder, args, stdin=stdin)
        run = runner.tool("import", folder, args + ["--format", "json"], stdin=stdin)
        expect(f"{args}: status", run.status, text.status)
        lines = [json.loads(line) for line in run.stderr.decode().splitlines()]
        said = text.stderr.decode().splitlines()
        expect(f"{args}: one JSON line for each message", len(lines), len(said))
        for message, line in zip(lines, said):
            if message["line"] is None:
                expect(f"{args}: a message without a place", line, "bbslist-import: " +
                       message["text"])
                continue
            expect(f"{args}: the same words and place", line,
                   f"{message['input']}:{message['line']}:{message['column']}: "
                   f"{message['severity']}: {message['text']}")
    run = runner.tool("import", folder, ["--format", "json"], stdin="S\u00e3o\n".encode())
    first = json.loads(run.stderr.decode().splitlines()[0])
    expect("the data of a message", {key: first[key] for key in (
        "kind", "severity", "entry", "field", "character", "code_point", "substitute",
        "options")}, {"kind": "needs-substitute", "severity": "error", "entry": 1,
                      "field": "name", "character": "\u00e3", "code_point": "U+00E3",
                      "substitute": "a", "options": ["--substitute"]})
    return None


def empty_input_keeps_a_list(runner, folder):
    """An input with no text, given with --output naming a list that has
    some, is refused and the list is left; an empty file may be written."""
    if reason := needs_import(runner):
        return reason
    write(folder, "BBSLIST.DAT", OLD)
    for what, stdin in (("nothing", b""), ("a byte order mark", b"\xef\xbb\xbf"),
                        ("blank lines", b"\n \n\t\r\n"), ("end marks", b"\x1a\x1a")):
        run = imported(runner, folder, "BBSLIST.DAT", stdin=stdin)
        expect(f"{what}: status", run.status, 1)
        expect_says(f"{what}: why", run.stderr, b"the input holds no text")
        expect(f"{what}: the list", read(folder, "BBSLIST.DAT"), OLD)
    write(folder, "EMPTY.DAT", b"")
    run = imported(runner, folder, "EMPTY.DAT", stdin=b"")
    expect("an empty file: status", run.status, 0)
    run = imported(runner, folder, "NEW.DAT", stdin=b"")
    expect("a new file: status", run.status, 0)
    expect("names", names(folder), ["BBSLIST.DAT", "EMPTY.DAT", "NEW.DAT"])
    return None


ALL = [output_refuses_links_sticky_folders_forbid, output_to_standard_streams,
       output_names_near_the_longest, output_on_a_read_only_file_system,
       edits_keep_the_converters_limit, split_into_parts, edits_say_what_a_kept_tail_fills,
       edits_read_strictly, every_bidirectional_control_escaped,
       messages_in_json_beside_their_text, empty_input_keeps_a_list]
