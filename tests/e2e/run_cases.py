#!/usr/bin/env python3
"""Runs the built converter end to end on fixture lists.

Each case lays out files in a scratch folder, runs the program there and
compares standard output, the exit status and the files left behind with what
the case expects. Expected records are built here from the field texts, from
the record layout, independently of the program's own code.

usage: run_cases.py PROGRAM [--emulator CMD ...] [--only NAME]
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
import conditions  # noqa: E402
import csv_cases  # noqa: E402
import check_cases  # noqa: E402
import dump_cases  # noqa: E402
import everyday_cases  # noqa: E402
import import_cases  # noqa: E402
import memory_cases  # noqa: E402
import output_cases  # noqa: E402
import safety_cases  # noqa: E402
import typed_text_cases  # noqa: E402
import unicode_oracle  # noqa: E402
import windows_cases  # noqa: E402
from harness import Runner, Tally, run_each  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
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
    run_each(runner, cases.ALL + conditions.ALL + dump_cases.ALL + check_cases.ALL +
             import_cases.ALL + safety_cases.ALL + output_cases.ALL + everyday_cases.ALL +
             typed_text_cases.ALL + csv_cases.ALL + windows_cases.ALL + unicode_oracle.ALL +
             memory_cases.ALL,
             options.only, tally)
    return tally.end("end-to-end")


if __name__ == "__main__":
    sys.exit(main())
