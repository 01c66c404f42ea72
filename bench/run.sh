#!/usr/bin/env bash
# Times the converter against the physical limits of a run: cp copying the
# same list (start-up and a few system calls), and cat reading it (the page
# cache); and bbslist-check, which reads through the same line reader,
# against the converter. Prints medians, ratios, peak memory and system
# calls. Asserts nothing: the figures are for reading.
#
# usage: bash bench/run.sh [RUNS_PER_LOOP]
set -euo pipefail
cd "$(dirname "$0")/.."
loop=${1:-300}

need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v strace >/dev/null || need+=(strace)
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
# The check ends with status 1 when it has findings, as on these lists.
checked="sh -c '$check >/dev/null || [ \$? -eq 1 ]'"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 bench/make_inputs.py "$work"
for d in small mebibyte long huge; do (cd "$work/$d" && "$program" >/dev/null); done

median() {  # hyperfine JSON export -> "median_a median_b"
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"]; print(" ".join("%.6f" % x["median"] for x in r))' "$1"
}

compare() {  # title, folder, per-run divisor, our command, their command[, names]
  local title=$1 folder=$2 divisor=$3 ours=$4 theirs=$5 names=${6:-"bbslist other"}
  (cd "$folder" && hyperfine -N --warmup 3 --runs 25 --export-json "$work/h.json" \
      "$ours" "$theirs" >/dev/null)
  read -r a b < <(median "$work/h.json")
  python3 - "$title" "$a" "$b" "$divisor" $names <<'PY'
import sys
title, a, b, n = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
ours, theirs = sys.argv[5], sys.argv[6]
print(f"{title:<34} {ours} {a / n * 1e3:9.3f} ms   {theirs} {b / n * 1e3:9.3f} ms"
      f"   ratio {a / b:5.2f}x")
PY
}

echo "== time (medians of 25 timings; the 512-entry figures are per run of a loop of $loop)"
compare "512 entries vs cp" "$work/small" "$loop" \
  "sh -c 'for i in \$(seq $loop); do $program >/dev/null; done'" \
  "sh -c 'for i in \$(seq $loop); do cp BBSLIST.DAT copy.dat; done'"
compare "256 MiB of 64 KiB lines vs cat" "$work/long" 1 \
  "sh -c '$program >/dev/null'" "sh -c 'cat BBSLIST.DAT >/dev/null'"
compare "1 GiB single line vs cat" "$work/huge" 1 \
  "sh -c '$program >/dev/null'" "sh -c 'cat BBSLIST.DAT >/dev/null'"
echo "== bbslist-check against the converter, on the same lists"
compare "check, 512 entries" "$work/small" "$loop" \
  "sh -c 'for i in \$(seq $loop); do $check >/dev/null; done'" \
  "sh -c 'for i in \$(seq $loop); do $program >/dev/null; done'" "check bbslist"
compare "check, 256 MiB of 64 KiB lines" "$work/long" 1 \
  "$checked" "sh -c '$program >/dev/null'" "check bbslist"
compare "check, 1 GiB single line" "$work/huge" 1 \
  "$checked" "sh -c '$program >/dev/null'" "check bbslist"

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
(cd "$work/small" && strace -f -c -o "$work/strace.txt" "$program" >/dev/null)
# Columns: % time, seconds, usecs/call, calls, [errors,] syscall.
awk '$1 ~ /^[0-9.]+$/ && $NF != "total" {printf " %s %s", $NF, $4}
     $NF == "total" {total = $4} END {print "\ntotal:", total, "calls"}' "$work/strace.txt"
