#!/usr/bin/env python3
"""The names of the kinds that the manual pages, the README and the page
use are the programs' own: each list of kinds in a manual page or the
README is the table's, and every kind the page looks for is one the check
or the import gives.

usage: check_kind_names.py PROJECT_ROOT PRINT_KIND_NAMES"""
import os
import re
import subprocess
import sys

KIND = r"[a-z0-9]+(?:-[a-z0-9]+)*"
BOLD = re.compile(r"\.BR? (" + KIND + r")(?: |$)")


def kinds_in_roff(lines, depth=0):
    """The words set in bold at the start of a line (.B or .BR) outside
    parentheses, where a list of kinds names them: the words in parentheses
    say what a kind is, and may name an option or a key. With `depth` 1 the
    list is itself in parentheses, and ends where they close."""
    names, inside = [], depth
    for line in lines:
        match = BOLD.match(line)
        if match and inside == depth:
            names.append(match.group(1))
        inside += line.count("(") - line.count(")")
        if inside < depth:
            break
    return names


def between(lines, start, end):
    """The lines after the first holding `start`, up to the first after it
    holding `end`."""
    first = next(i for i, line in enumerate(lines) if start in line)
    last = next(i for i in range(first + 1, len(lines)) if end in lines[i])
    return lines[first + 1:last]


def read_lines(root, *path):
    with open(os.path.join(root, *path), encoding="utf-8") as f:
        return f.read().splitlines()


def check_page_kinds(root):
    # ".B kind", "(one of", then the kinds up to the parenthesis that closes.
    lines = read_lines(root, "man", "bbslist-check.1")
    return kinds_in_roff(lines[lines.index("(one of") + 1:], depth=1)


def import_page_kinds(root):
    lines = read_lines(root, "man", "bbslist-import.1")
    errors = kinds_in_roff(between(lines, "The kinds of errors are", "the kinds of warnings are"))
    warnings = kinds_in_roff(between(lines, "the kinds of warnings are", "The closing line"))
    closing = between(lines, "The closing line", ".PP")
    notes = kinds_in_roff(closing[closing.index("and kind") + 1:][:1])
    return errors, warnings, notes


def readme_check_kinds(root):
    readme = "\n".join(read_lines(root, "README.md"))
    listed = re.search(r"`kind` \(([^)]*)\)", readme).group(1)
    return re.findall(r"`(" + KIND + ")`", listed)


# Where the page looks for a kind of the programs: a message's or a
# finding's kind compared, the kinds a probe said, and the first finding of
# each kind.
PAGE_PATTERNS = [
    r"\b(?:m|message|finding|entryFinding|\])\.kind\s*[!=]==?\s*\"(" + KIND + ")\"",
    r"\bsaid\.includes\(\"(" + KIND + r")\"\)",
    r"\bfirst\.(?:has|get)\(\"(" + KIND + r")\"\)",
]


def page_kinds(root):
    """The kinds the page looks for, each with the first file it is in."""
    found = {}
    web = os.path.join(root, "web")
    for name in sorted(os.listdir(web)):
        if not name.endswith(".js"):
            continue
        source = "\n".join(read_lines(root, "web", name))
        names = []
        for pattern in PAGE_PATTERNS:
            names += re.findall(pattern, source)
        # The cases of a switch on a message's kind, an object of words by
        # a message's kind, and the notices of the whole list by kind.
        for block in re.findall(r"switch \(message\.kind\) \{(.*?)default:", source, re.S):
            names += re.findall(r"case \"(" + KIND + ")\":", block)
        for block in re.findall(r"= \{([^{}]*)\}\[message\.kind\]", source, re.S):
            names += re.findall(r"(?:^|[{,\s])\"?(" + KIND + r")\"?:", block)
        for block in re.findall(r"const wholeListNotices = \[(.*?)\n  \];", source, re.S):
            names += re.findall(r"^\s*\[\"(" + KIND + ")\",", block, re.M)
        for kind in names:
            found.setdefault(kind, name)
    return found


def main():
    root, printer = sys.argv[1], sys.argv[2]
    table = {"check": [], "import-error": [], "import-warning": [], "import-note": []}
    shown = subprocess.run([printer], capture_output=True, text=True, check=True).stdout
    for line in shown.splitlines():
        whose, name = line.split()
        table[whose].append(name)
    failed = 0

    def same(what, listed, expected, ordered=False):
        nonlocal failed
        if (listed if ordered else sorted(listed)) == (expected if ordered else sorted(expected)):
            print(f"ok   {what}: {len(listed)} kinds")
            return
        failed = 1
        print(f"FAIL {what}")
        print("     listed, and no kind of the programs':", sorted(set(listed) - set(expected)))
        print("     a kind of the programs', not listed:", sorted(set(expected) - set(listed)))
        twice = sorted({k for k in listed if listed.count(k) > 1})
        if twice:
            print("     listed twice:", twice)
        elif sorted(listed) == sorted(expected):
            print("     in another order than the programs':", listed)

    same("bbslist-check(1)", check_page_kinds(root), table["check"], ordered=True)
    same("README, the check's kinds", readme_check_kinds(root), table["check"], ordered=True)
    errors, warnings, notes = import_page_kinds(root)
    same("bbslist-import(1), errors", errors, table["import-error"])
    same("bbslist-import(1), warnings", warnings, table["import-warning"])
    same("bbslist-import(1), the closing note", notes, table["import-note"])

    known = {name for names in table.values() for name in names}
    used = page_kinds(root)
    unknown = {kind: where for kind, where in used.items() if kind not in known}
    for kind, where in sorted(unknown.items()):
        failed = 1
        print(f"FAIL web/{where}: \"{kind}\" is no kind that the check or the import gives")
    # The patterns find what the page looks for today: far fewer means that
    # they no longer fit the page's code, and the test would pass on nothing.
    if len(used) < 20:
        failed = 1
        print(f"FAIL the page: only {len(used)} kinds found; the patterns no longer fit it")
    elif not unknown:
        print(f"ok   the page: {len(used)} kinds, each one that the programs give")
    return failed


if __name__ == "__main__":
    sys.exit(main())
