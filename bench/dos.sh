#!/usr/bin/env bash
# Times BBSLIST.COM in DOSBox on the 512-entry list, against DOS's own COPY
# of a file of the record file's size and against DOSCOPY.COM, a copy made
# of INT 21h reads and writes and nothing else, all in the same DOSBox run,
# at two fixed speeds: the tests' 200,000 cycles, and 3,000, DOSBox's own
# default for real mode, about a 386SX. Prints the program's size, and for
# each command and speed the emulated time a run (the BIOS clock inside
# DOS, which counts the instructions DOS programs run), the time an entry,
# and the host's time a run (taken from when the files written between the
# phases were made). Asserts nothing.
#
# usage: bash bench/dos.sh [SCALE], which multiplies the 50 runs of each
set -euo pipefail
cd "$(dirname "$0")/.."
scale=${1:-1}
runs=$((50 * scale))

cmake --preset dos >/dev/null
cmake --build --preset dos >/dev/null
bin=$PWD/build/dos
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 bench/make_inputs.py "$work" small
c=$work/c
mkdir "$c"
cp "$work/small/BBSLIST.DAT" "$bin/BBSLIST.COM" "$bin/TESTRUN.COM" "$bin/DOSCOPY.COM" "$c/"
(cd "$c" && "$bin/linux/bbslist" >/dev/null && mv BBSLIST.INF RECORDS.INF)

echo "== size"
echo "BBSLIST.COM $(stat -c %s "$bin/BBSLIST.COM") bytes (16 KiB is $((16 * 1024)))"
for cycles in 200000 3000; do
count=$runs
[ "$cycles" = 3000 ] && count=$(((runs + 4) / 5))
echo "== a 512-entry conversion in DOSBox, $count runs, the copies $((count * 10)) (cycles fixed $cycles)"
python3 - "$c" "$count" "$cycles" <<'PY'
import os
import sys
sys.path.insert(0, "tests/dos")
from dosbox import read_status, run_batch

folder, runs, cycles = sys.argv[1], int(sys.argv[2]), sys.argv[3]
# The copies run ten times as often: their runs are short against the
# BIOS clock's 55 ms ticks.
phases = [("bbslist", "BBSLIST.COM", runs),
          ("COPY", "Z:\\COMMAND.COM /C COPY RECORDS.INF COPY.INF", runs * 10),
          ("DOSCOPY", "DOSCOPY.COM RECORDS.INF COPY.INF", runs * 10)]
commands = ["c:"]
for i, (name, command, count) in enumerate(phases):
    commands.append(f"echo.> MARK{i}.TXT")
    commands.append(f"TESTRUN.COM TIME{i}.TXT /T:{count} {command} > NUL")
commands.append(f"echo.> MARK{len(phases)}.TXT")
run_batch(commands, {"c": folder}, cycles=f"fixed {cycles}", timeout=3600)

def marked(i):
    return os.stat(os.path.join(folder, f"MARK{i}.TXT")).st_mtime_ns / 1e6

figures = {}
for i, (name, _, count) in enumerate(phases):
    status, ticks = read_status(os.path.join(folder, f"TIME{i}.TXT"))
    emulated = ticks * 1000 / 18.2065 / count
    host = (marked(i + 1) - marked(i)) / count
    figures[name] = (emulated, host)
    print(f"{name:<8} emulated {emulated:8.2f} ms a run, {emulated * 1000 / 512:7.1f} us an "
          f"entry, host {host:7.2f} ms a run (status {status})")
ours = figures["bbslist"]
for name in ("COPY", "DOSCOPY"):
    theirs = figures[name]
    emulated = f"{ours[0] / theirs[0]:.2f}x" if theirs[0] > 0 else "no ratio (no emulated time)"
    print(f"bbslist vs {name:<8} emulated {emulated}, host {ours[1] / theirs[1]:.2f}x")
PY
done
