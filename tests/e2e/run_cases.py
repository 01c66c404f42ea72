#!/usr/bin/env python3
"""Runs the built converter end to end on fixture lists.

Each case lays out files in a scratch folder, runs the program there and
compares standard output, the exit status and the files left behind with what
the case expects. Expected records are built here from the field texts, from
the record layout, independently of the program's own code.

The cases come in areas, one module of this folder each whose ALL lists
them: cases.py is the area "cases", dump_cases.py the area "dump". CTest
runs each area as a test of its own, so that they run side by side and a
failure names its area; a new module with an ALL is a new area.

usage: run_cases.py PROGRAM [--area NAME ...] [--emulator CMD ...] [--only NAME]
       run_cases.py --list-areas
"""
import argparse
import importlib
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from harness import Runner, Tally, run_each  # noqa: E402

# The status of a run of which every case was skipped.
AREA_SKIPPED = 77


def areas():
    """The areas of cases by name, in the order of their names, each with
    its module's cases. A module is an area where it sets ALL; the others,
    the harness and programs of their own, are not imported."""
    found = {}
    for file_name in sorted(os.listdir(HERE)):
        module_name, extension = os.path.splitext(file_name)
        if extension != ".py":
            continue
        with open(os.path.join(HERE, file_name), encoding="utf-8") as f:
            if not re.search(r"^ALL = ", f.read(), re.MULTILINE):
                continue
        found[module_name.removesuffix("_cases")] = importlib.import_module(module_name).ALL
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?")
    parser.add_argument("--list-areas", action="store_true",
                        help="print the names of the areas, one a line, and run nothing")
    parser.add_argument("--area", action="append", default=[],
                        help="run the cases of this area (all areas, without it)")
    parser.add_argument("--emulator", default="",
                        help="command that runs the program, such as wine")
    parser.add_argument("--only", help="run only cases whose name has this")
    parser.add_argument("--memory-bound-mib", type=float, default=16,
                        help="peak memory allowed on a 1 GiB list")
    parser.add_argument("--dynamic", action="store_true",
                        help="the program loads shared libraries at start")
    parser.add_argument("--sanitized", action="store_true",
                        help="the programs run under the sanitizers, whose shadow memory "
                             "needs an address space of its own")
    parser.add_argument("--user-env", action="append", default=[],
                        help="NAME=VALUE for runs as the ordinary user, such "
                             "as a wine prefix of that user's own")
    parser.add_argument("--dump", help="bbslist-dump, for its cases")
    parser.add_argument("--check", help="bbslist-check, for its cases")
    parser.add_argument("--import", dest="import_", help="bbslist-import, for its cases")
    parser.add_argument("--holder", help="a Windows program that holds a file open")
    options = parser.parse_args()

    known = areas()
    if options.list_areas:
        print("\n".join(known))
        return 0
    if options.program is None:
        parser.error("the program to run is needed")
    unknown = [name for name in options.area if name not in known]
    if unknown:
        parser.error(f"no area {', '.join(unknown)}; the areas are {', '.join(known)}")
    chosen = [case for name, area in known.items()
              if not options.area or name in options.area for case in area]

    runner = Runner(os.path.abspath(options.program), options.emulator.split())
    runner.memory_bound_mib = options.memory_bound_mib
    runner.dynamic = options.dynamic
    runner.sanitized = options.sanitized
    runner.holder = options.holder and os.path.abspath(options.holder)
    runner.tools = {name: os.path.abspath(path) for name, path in
                    (("dump", options.dump), ("check", options.check),
                     ("import", options.import_)) if path}
    # A wine prefix must belong to the user who runs it, so the test command
    # may hand one over for the ordinary user's runs.
    runner.user_env = (options.user_env +
                       os.environ.get("BBSLIST_TEST_USER_ENV", "").split())
    tally = Tally()
    try:
        run_each(runner, chosen, options.only, tally)
    finally:
        runner.close()
    status = tally.end("end-to-end " + (", ".join(options.area) or "cases"))
    # An area whose every case is skipped here, as the memory cases are
    # under the sanitizers, is skipped as a whole, and CTest says so.
    if tally.skipped and not tally.passed and not tally.failed:
        return AREA_SKIPPED
    return status


if __name__ == "__main__":
    sys.exit(main())
