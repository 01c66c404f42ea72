"""What Windows users meet: folders named in letters beyond any ANSI code
page, files that another program holds open, /? for help, NUL and CON for
--output, and text on a console in its own characters whatever the
console's code page. The folders are tried on every system; the rest is
Windows' own, run under wine."""
import os
import shutil
import subprocess

from harness import expect, expect_says, group, read, record, write
from import_cases import needs_import

LIST = group(b"Z\x81rich BBS", b"(044) 555-0123")
TEXT = "Zürich BBS\n(044) 555-0123\n".encode()


def windows_only(runner):
    return None if runner.on_windows else "a Windows matter"


def folders_beyond_the_code_page(runner, folder):
    """Every program reads and writes in folders named Łukasz and Дмитрий,
    and its messages show the names as typed."""
    if reason := needs_import(runner):
        return reason
    for name in ("Łukasz", "Дмитрий"):
        inside = os.path.join(folder, name, "Listy BBS")
        os.makedirs(inside)
        write(inside, "boards.txt", TEXT)
        path = f"{name}/Listy BBS/"
        run = runner.tool("import", folder, ["--output", path + "BBSLIST.DAT", path + "boards.txt"])
        expect(f"{name}: import", (run.status, read(inside, "BBSLIST.DAT")), (0, LIST))
        expect_says(f"{name}: the import's message names the folder as typed", run.stderr,
                    (path + "boards.txt:1:1: warning").encode())
        expect(f"{name}: the converter in the folder", runner.run(inside).status, 0)
        run = runner.tool("check", folder, [path + "BBSLIST.DAT"])
        expect(f"{name}: check", run.status, 1)
        expect_says(f"{name}: the check names the list as typed", run.stdout,
                    (path + "BBSLIST.DAT:1:1: warning").encode())
        run = runner.tool("dump", folder, [path + "BBSLIST.INF"])
        expect(f"{name}: dump", (run.status, run.stdout), (0, LIST + b"\r\n" * 6))
        run = runner.tool("check", folder, [path + "missing.dat"])
        expect_says(f"{name}: a missing file, named as typed", run.stderr,
                    ("cannot open " + path + "missing.dat").encode())
    return None


def paths_beyond_the_old_limit(runner, folder):
    """Every companion reads and writes through a path of more than 260
    characters, the old limit of Windows (where the programs give such a
    name behind \\?\), and a message shortens such a name in its middle,
    so that the file's own name stays in view."""
    if reason := needs_import(runner):
        return reason
    path = "/".join(f"Listen der Mailboxen {i:02d}" for i in range(12))
    os.makedirs(os.path.join(folder, path))
    run = runner.tool("import", folder, ["--output", path + "/BBSLIST.DAT"], stdin=TEXT)
    expect("import", (run.status, read(os.path.join(folder, path), "BBSLIST.DAT")), (0, LIST))
    run = runner.tool("check", folder, [path + "/BBSLIST.DAT"])
    expect("check", run.status, 1)
    run = runner.tool("dump", folder, ["--format", "json", path + "/BBSLIST.DAT"])
    expect("dump", run.status, 1)  # a list is no record file
    for tool in ("check", "dump", "import"):
        run = runner.tool(tool, folder, [path + "/missing.dat"])
        message = run.stderr.decode(errors="replace")
        if (f"...({len(path) + 12} bytes)..." not in message or
                "Mailboxen 11/missing.dat" not in message):
            raise AssertionError(f"{tool}: the missing file's name, shortened in its middle: "
                                 f"{message!r}")
    return None


def files_held_open(runner, folder):
    """A file that another program holds open: the converter stops with
    MS-DOS's own number for a sharing violation, and the import says that
    another program has it open, leaving it as it was."""
    if reason := windows_only(runner) or needs_import(runner):
        return reason
    if not getattr(runner, "holder", None):
        return "no holder program given"
    write(folder, "BBSLIST.DAT", LIST)
    write(folder, "BBSLIST.INF", b"held")
    holder = subprocess.Popen(runner.emulator + [runner.holder, "BBSLIST.INF"], cwd=folder,
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    try:
        expect("the holder holds it", holder.stdout.readline().strip(), b"held")
        run = runner.run(folder)
        expect("the converter: status", run.status, 32)
        expect_says("the converter: the fatal stop", run.stdout, b"Runtime error 032 at 0004:0010.")
        run = runner.tool("import", folder, ["--output", "BBSLIST.INF"], stdin=TEXT)
        expect("the import: status", run.status, 1)
        expect_says("the import: why", run.stderr, b"another program has it open")
    finally:
        holder.stdin.close()
        holder.wait(timeout=30)
    expect("the file is as it was", read(folder, "BBSLIST.INF"), b"held")
    return None


def list_held_open_by_an_editor(runner, folder):
    """A list that an editor holds open for writing, sharing it, is read as
    it stands: by the converter, which converts it, and by the check."""
    if reason := windows_only(runner) or needs_import(runner):
        return reason
    if not getattr(runner, "holder", None):
        return "no holder program given"
    write(folder, "BBSLIST.DAT", LIST)
    holder = subprocess.Popen(runner.emulator + [runner.holder, "BBSLIST.DAT", "editing"],
                              cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    try:
        expect("the holder holds it", holder.stdout.readline().strip(), b"held")
        run = runner.run(folder)
        expect("the converter", (run.status, run.stdout),
               (0, b"Found: Z\x81rich BBS\r\nDone!\r\n"))
        expect("the records", read(folder, "BBSLIST.INF"),
               record(b"Z\x81rich BBS", b"(044) 555-0123"))
        run = runner.tool("check", folder, ["BBSLIST.DAT"])
        expect("the check reads it", (run.status, run.stderr), (1, b""))
    finally:
        holder.stdin.close()
        holder.wait(timeout=30)
    expect("the list is as it was", read(folder, "BBSLIST.DAT"), LIST)
    return None


def slash_question_and_devices(runner, folder):
    """/? is help for each companion, as --help is; --output NUL takes the
    list and makes no file, and - writes it to standard output."""
    if reason := windows_only(runner) or needs_import(runner):
        return reason
    for tool in ("dump", "check", "import"):
        run = runner.tool(tool, folder, ["/?"])
        expect(f"{tool} /?: status", run.status, 0)
        if not run.stdout.startswith(b"usage: bbslist-" + tool.encode()):
            raise AssertionError(f"{tool} /?: no help: {run.stdout[:80]!r}")
    run = runner.tool("import", folder, ["--output", "NUL"], stdin=TEXT)
    expect("NUL: status", (run.status, run.stdout), (0, b""))
    expect("NUL: no file made", sorted(os.listdir(folder)), [])
    run = runner.tool("import", folder, ["--output", "-"], stdin=TEXT)
    expect("-: standard output", (run.status, run.stdout), (0, LIST))
    return None


def text_on_a_console(runner, folder):
    """On a console (wine's, on a terminal that `script` gives it), the
    companions' words show their own letters, and the import writes no
    list there unasked."""
    if reason := windows_only(runner) or needs_import(runner):
        return reason
    if shutil.which("script") is None:
        return "no script to give wine a terminal"
    write(folder, "in.txt", "Zürich\n\u20ac\n".encode())

    def on_console(*args):
        command = " ".join(runner.emulator + [runner.tools["import"], *args])
        return subprocess.run(["script", "-qc", command, "/dev/null"], cwd=folder,
                              capture_output=True, timeout=60, stdin=subprocess.DEVNULL).stdout
    expect_says("the euro sign, as itself", on_console("--output", "out.dat", "in.txt"),
                "\u20ac (U+20AC)".encode())
    expect_says("no list on the console", on_console("in.txt"),
                b"the list is not written to the terminal")
    return None


def names_on_a_console(runner, folder):
    """On a console, a byte of a name that the console would act on is
    shown as '?', and bytes 80h-9Fh, letters in every code page of a
    console, as the letters they are (9Bh is a cent, never a CSI); the
    record keeps every byte."""
    if reason := windows_only(runner):
        return reason
    if shutil.which("script") is None:
        return "no script to give wine a terminal"
    name, letters = b"\x1b[2J\x07Caf\x7f!", b"Z\x81rich \x99l \x9b5m"
    write(folder, "BBSLIST.DAT", group(name, *[b""] * 7) + group(letters, *[b""] * 7))
    command = " ".join(runner.emulator + [runner.program])
    done = subprocess.run(["script", "-qc", command, "/dev/null"], cwd=folder,
                          capture_output=True, timeout=60, stdin=subprocess.DEVNULL)
    expect_says("the name, its controls as ?", done.stdout, b"Found: ?[2J?Caf?!")
    expect_says("the letters of code page 437", done.stdout,
                "Found: Z\u00fcrich \u00d6l \u00a25m".encode())
    expect("no escape of the name's reaches the console", b"\x1b[2J" in done.stdout, False)
    expect("records", read(folder, "BBSLIST.INF"), record(name) + record(letters))
    return None


ALL = [folders_beyond_the_code_page, paths_beyond_the_old_limit, files_held_open, list_held_open_by_an_editor,
       slash_question_and_devices,
       text_on_a_console, names_on_a_console]
