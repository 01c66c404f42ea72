"""The end-to-end cases: the program's behaviour as a user sees it."""
import os

from harness import (DONE, MISSING, TOO_MANY, expect, expect_run, found,
                     group, names, read, record, write)

ALPHA = group(b"Alpha BBS", b"(555) 010-2345", b"Portland, OR", b"(555) 010-2346",
              b"14400", b"Sysop: Jo Ames", b"FidoNet 1:105/42", b"Open 24 hours")
BETA = group(b"Beta Board", b"(555) 010-7000", b"Dayton, OH", b"", b"2400",
             b"Door games", b"", b"")
ALPHA_RECORD = record(b"Alpha BBS", b"(555) 010-2345", b"Portland, OR",
                      b"(555) 010-2346", b"14400", b"Sysop: Jo Ames",
                      b"FidoNet 1:105/42", b"Open 24 hours")
BETA_RECORD = record(b"Beta Board", b"(555) 010-7000", b"Dayton, OH", b"",
                     b"2400", b"Door games")
OLD = b"an older record file\x00\xff"


def converts(runner, folder):
    """A list of three entries, the last without a final line end."""
    write(folder, "BBSLIST.DAT", ALPHA + BETA + b"Gamma\r\n1\r\n2\r\n3\r\n4")
    run = runner.run(folder)
    expect_run(run, 0, found(b"Alpha BBS", b"Beta Board", b"Gamma") + DONE)
    inf = read(folder, "BBSLIST.INF")
    expect("size", len(inf), 1536)
    expect("second record", inf[512:1024], BETA_RECORD)
    expect("records", inf, ALPHA_RECORD + BETA_RECORD +
           record(b"Gamma", b"1", b"2", b"3", b"4"))


def field_rules(runner, folder):
    """Overlong lines, bare CR and LF, tabs, high bytes and the end mark."""
    lines = [b"A name longer than twenty", b"\t(555) 010-1\t", b"x" * 20,
             b"LF\ninside", b"1200 baud", b"\x01\x80\xc9\xff" * 30,
             b"  spaces  ", b"last\rafter CR"]
    write(folder, "BBSLIST.DAT", group(*lines[:-1]) + lines[-1] +
          b"\r\n\x1aGhost\r\n")
    run = runner.run(folder)
    expect_run(run, 0, found(b"A name longer than t", b"after CR") + DONE)
    expect("records", read(folder, "BBSLIST.INF"),
           record(b"A name longer than t", b"\t(555) 010-1\t", b"x" * 20,
                  b"LF\ninside", b"1200 ba", (b"\x01\x80\xc9\xff" * 30)[:80],
                  b"  spaces  ", b"last") +
           record(b"after CR"))


def empty_list(runner, folder):
    write(folder, "BBSLIST.DAT", b"")
    run = runner.run(folder)
    expect_run(run, 0, b"Found: \r\n" + DONE)
    expect("records", read(folder, "BBSLIST.INF"), bytes(512))


def blank_line_after_last_group(runner, folder):
    write(folder, "BBSLIST.DAT", ALPHA + b"\r\n")
    run = runner.run(folder)
    expect_run(run, 0, found(b"Alpha BBS", b"") + DONE)
    expect("records", read(folder, "BBSLIST.INF"), ALPHA_RECORD + bytes(512))


def lf_only_list_is_one_line(runner, folder):
    write(folder, "BBSLIST.DAT", b"Alpha BBS\n(555) 010-2345\nPortland\n")
    run = runner.run(folder)
    expect_run(run, 0, found(b"Alpha BBS\n(555) 010-") + DONE)
    expect("records", read(folder, "BBSLIST.INF"), record(b"Alpha BBS\n(555) 010-"))


def missing_list_leaves_record_file_alone(runner, folder):
    write(folder, "BBSLIST.INF", OLD)
    run = runner.run(folder)
    expect_run(run, 1, MISSING)
    expect("record file", read(folder, "BBSLIST.INF"), OLD)
    expect("files", names(folder), ["BBSLIST.INF"])


def missing_list_in_empty_folder(runner, folder):
    expect_run(runner.run(folder), 1, MISSING)
    expect("files", names(folder), [])


def folder_as_list(runner, folder):
    os.mkdir(os.path.join(folder, "BBSLIST.DAT"))
    write(folder, "BBSLIST.INF", OLD)
    expect_run(runner.run(folder), 1, MISSING)
    expect("record file", read(folder, "BBSLIST.INF"), OLD)


def lower_case_list_name(runner, folder):
    write(folder, "bbslist.dat", ALPHA)
    expect_run(runner.run(folder), 0, found(b"Alpha BBS") + DONE)
    expect("files", names(folder), ["BBSLIST.INF", "bbslist.dat"])
    expect("records", read(folder, "BBSLIST.INF"), ALPHA_RECORD)


def record_file_kept_under_its_own_name(runner, folder):
    write(folder, "BBSLIST.DAT", ALPHA)
    write(folder, "BbsList.Inf", OLD * 100)
    expect_run(runner.run(folder), 0, found(b"Alpha BBS") + DONE)
    expect("files", names(folder), ["BBSLIST.DAT", "BbsList.Inf"])
    expect("records", read(folder, "BbsList.Inf"), ALPHA_RECORD)


def exact_name_comes_first(runner, folder):
    if runner.names_ignore_case:
        return "the system holds one file for both names"
    write(folder, "BBSLIST.DAT", ALPHA)
    write(folder, "bbslist.dat", BETA)
    expect_run(runner.run(folder), 0, found(b"Alpha BBS") + DONE)


def two_case_variants_are_ambiguous(runner, folder):
    if runner.names_ignore_case:
        return "the system holds one file for both names"
    write(folder, "bbslist.dat", ALPHA)
    write(folder, "Bbslist.dat", BETA)
    expect_run(runner.run(folder), 1, MISSING)
    expect("files", names(folder), ["Bbslist.dat", "bbslist.dat"])


def full_table(runner, folder):
    write(folder, "BBSLIST.DAT", ALPHA * 512)
    run = runner.run(folder)
    expect_run(run, 0, found(b"Alpha BBS") * 512 + DONE)
    expect("records", read(folder, "BBSLIST.INF"), ALPHA_RECORD * 512)


def too_many_groups(runner, folder):
    write(folder, "BBSLIST.DAT", ALPHA * 512 + BETA)
    write(folder, "BBSLIST.INF", OLD)
    run = runner.run(folder)
    expect_run(run, 1, found(b"Alpha BBS") * 512 + TOO_MANY)
    expect("record file", read(folder, "BBSLIST.INF"), OLD)


def arguments_are_ignored(runner, folder):
    write(folder, "BBSLIST.DAT", ALPHA + BETA)
    plain = runner.run(folder)
    plain_inf = read(folder, "BBSLIST.INF")
    for args in (["--help"], ["-v", "OTHER.DAT"], ["/?"]):
        os.remove(os.path.join(folder, "BBSLIST.INF"))
        run = runner.run(folder, args)
        expect_run(run, plain.status, plain.stdout)
        expect("records", read(folder, "BBSLIST.INF"), plain_inf)


def shorter_list_replaces_longer_file(runner, folder):
    write(folder, "BBSLIST.DAT", ALPHA * 5)
    runner.run(folder)
    write(folder, "BBSLIST.DAT", BETA)
    expect_run(runner.run(folder), 0, found(b"Beta Board") + DONE)
    expect("records", read(folder, "BBSLIST.INF"), BETA_RECORD)


def second_run_gives_same_file(runner, folder):
    write(folder, "BBSLIST.DAT", ALPHA + BETA)
    first = runner.run(folder)
    first_inf = read(folder, "BBSLIST.INF")
    second = runner.run(folder)
    expect_run(second, first.status, first.stdout)
    expect("records", read(folder, "BBSLIST.INF"), first_inf)


def new_record_file_is_ordinary(runner, folder):
    if runner.on_windows:
        return "file modes are a POSIX matter"
    write(folder, "BBSLIST.DAT", ALPHA)
    for mask in (0o027, 0o002, 0):
        old_mask = os.umask(mask)
        try:
            runner.run(folder)
        finally:
            os.umask(old_mask)
        path = os.path.join(folder, "BBSLIST.INF")
        mode = os.stat(path).st_mode & 0o7777
        os.remove(path)
        expect(f"mode under the umask {mask:03o}", oct(mode), oct(0o666 & ~mask))


ALL = [
    converts, field_rules, empty_list, blank_line_after_last_group,
    lf_only_list_is_one_line, missing_list_leaves_record_file_alone,
    missing_list_in_empty_folder, folder_as_list, lower_case_list_name,
    record_file_kept_under_its_own_name, exact_name_comes_first,
    two_case_variants_are_ambiguous, full_table, too_many_groups,
    arguments_are_ignored, shorter_list_replaces_longer_file,
    second_run_gives_same_file, new_record_file_is_ordinary,
]
