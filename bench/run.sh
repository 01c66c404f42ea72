#!/usr/bin/env bash
# Times the converter against the least work each job needs, and against
# everyday tools:
# - floor_scan reads a list in the converter's block size and finds every CR
#   with one memchr pass: every byte must be looked at once;
# - floor_io makes the converter's system calls on a 512-entry list, writing
#   as many bytes, with no parsing; with --allocate it also takes and
#   releases the memory the converter must, a zeroed block for each entry;
# - cp, cat and wc -l do less (cp, cat) or a scan of their own (wc -l).
# bbslist-check, which reads through the same line reader, is timed against
# the converter. Prints medians and ratios, CPU time, peak memory and system
# calls. Asserts nothing: the figures are for reading.
#
# usage: bash bench/run.sh [RUNS_PER_LOOP]
set -euo pipefail
cd "$(dirname "$0")/.."
loop=${1:-300}

need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v strace >/dev/null || need+=(strace)
command -v gcc >/dev/null || need+=(gcc)
[ -x /usr/bin/time ] || need+=(time)
if ((${#need[@]})); then
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
  else
    echo "please install: ${need[*]}" >&2
    exit 1
  fi
fi

cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DBBSLIST_TESTS=OFF >/dev/null
cmake --build build/bench -j 4 >/dev/null
program=$PWD/build/bench/bbslist
check=$PWD/build/bench/bbslist-check
for floor in floor_scan floor_io; do
  gcc -O2 -static -Wall -o "build/bench/$floor" "bench/$floor.c"
done
floor_scan=$PWD/build/bench/floor_scan
floor_io=$PWD/build/bench/floor_io

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 bench/make_inputs.py "$work"
for d in small mebibyte long huge; do (cd "$work/$d" && "$program" >/dev/null); done
records=$(($(stat -c %s "$work/small/BBSLIST.INF") / 512))
output_bytes=$(cd "$work/small" && "$program" | wc -c)

# Runs each command, which may be a loop of `divisor` runs, and prints the
# first one's median time and CPU time per run, then each other's and the
# first one's ratio to it.
# usage: compare TITLE FOLDER DIVISOR NAME=COMMAND ...
compare() {
  local title=$1 folder=$2 divisor=$3
  shift 3
  local names=() commands=()
  for pair in "$@"; do
    names+=("${pair%%=*}")
    commands+=("${pair#*=}")
  done
  (cd "$folder" && hyperfine -N --warmup 3 --runs 25 --export-json "$work/h.json" \
      "${commands[@]}" >/dev/null)
  python3 - "$work/h.json" "$title" "$divisor" "${names[@]}" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
title, n, names = sys.argv[2], int(sys.argv[3]), sys.argv[4:]
ours = results[0]
def ms(x): return x / n * 1e3
def cpu(r): return r["user"] + r["system"]
print(f"{title}: {names[0]} {ms(ours['median']):.3f} ms, CPU {ms(cpu(ours)):.3f} ms")
for name, other in zip(names[1:], results[1:]):
    print(f"    vs {name:<20} {ms(other['median']):9.3f} ms, CPU {ms(cpu(other)):8.3f} ms"
          f"   ratio {ours['median'] / other['median']:5.2f}x, CPU {cpu(ours) / cpu(other):5.2f}x")
PY
}

loop_of() {  # a command run `loop` times in one process, output dropped
  echo "sh -c 'for i in \$(seq $loop); do $1 >/dev/null || [ \$? -eq 1 ]; done'"
}
once() {  # a command run once, output dropped; the check's status 1 is no failure
  echo "sh -c '$1 >/dev/null || [ \$? -eq 1 ]'"
}

echo "== time (medians of 25 timings; the 512-entry figures are per run of a loop of $loop)"
compare "512 entries" "$work/small" "$loop" \
  "bbslist=$(loop_of "$program")" \
  "floor_io=$(loop_of "$floor_io $records $output_bytes")" \
  "floor_io --allocate=$(loop_of "$floor_io $records $output_bytes --allocate")" \
  "cp=$(loop_of "cp BBSLIST.DAT copy.dat")"
for d in long huge; do
  case $d in long) title="256 MiB of 64 KiB lines" ;; huge) title="1 GiB single line" ;; esac
  compare "$title" "$work/$d" 1 \
    "bbslist=$(once "$program")" "floor_scan=$(once "$floor_scan")" \
    "cat=$(once "cat BBSLIST.DAT")" "wc -l=$(once "wc -l BBSLIST.DAT")"
done

echo "== bbslist-check against the converter, on the same lists"
compare "check, 512 entries" "$work/small" "$loop" \
  "check=$(loop_of "$check")" "bbslist=$(loop_of "$program")"
compare "check, 256 MiB of 64 KiB lines" "$work/long" 1 \
  "check=$(once "$check")" "bbslist=$(once "$program")"
compare "check, 1 GiB single line" "$work/huge" 1 \
  "check=$(once "$check")" "bbslist=$(once "$program")"

peak() {  # folder, command...: the maximum resident set size in KiB
  local folder=$1 report
  shift
  # The check's status 1 for its findings is no failure here.
  report=$(cd "$folder" && /usr/bin/time -v "$@" 2>&1 >/dev/null) || [ $? -eq 1 ]
  awk -F': ' '/Maximum resident set size/ {print $2}' <<<"$report"
}

echo "== peak memory (maximum resident set size from /usr/bin/time -v)"
for d in small mebibyte long huge; do
  ours=$(peak "$work/$d" "$program")
  checked=$(peak "$work/$d" "$check")
  theirs=$(peak "$work/$d" cat BBSLIST.DAT)
  python3 -c 'import sys; d,a,c,b=sys.argv[1],int(sys.argv[2]),int(sys.argv[3]),int(sys.argv[4]); print(f"{d:<16} {a:>6} KiB bbslist, {c:>6} KiB check, {b:>6} KiB cat, ratio {a/b:.2f}x and {c/b:.2f}x")' \
    "$d ($(du -h --apparent-size "$work/$d/BBSLIST.DAT" | cut -f1))" "$ours" "$checked" "$theirs"
done

echo "== system calls of a 512-entry run (strace -f -c)"
for name in bbslist floor_io; do
  case $name in bbslist) command=("$program") ;; floor_io) command=("$floor_io" "$records" "$output_bytes") ;; esac
  (cd "$work/small" && strace -f -c -o "$work/strace.txt" "${command[@]}" >/dev/null)
  # Columns: % time, seconds, usecs/call, calls, [errors,] syscall.
  awk -v name="$name" '$1 ~ /^[0-9.]+$/ && $NF != "total" {line = line " " $NF " " $4}
       $NF == "total" {total = $4} END {print name ":" line "\n  total:", total, "calls"}' \
    "$work/strace.txt"
done
