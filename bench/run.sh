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
# the converter, bbslist-import on 16 MiB of JSON with its keys the other
# way round against the same in the usual order, and --from csv of 16 MiB
# against the text import of the same bytes. Prints medians and ratios, CPU
# time, peak memory and system calls. Asserts nothing: the figures are for
# reading.
#
# usage: bash bench/run.sh [SCALE], which multiplies the number of turns
# (2000 for the 512-entry list, 60 and 20 for the long ones)
set -euo pipefail
cd "$(dirname "$0")/.."
scale=${1:-1}

need=()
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
import=$PWD/build/bench/bbslist-import
for floor in floor_scan floor_io; do
  gcc -O2 -static -Wall -o "build/bench/$floor" "bench/$floor.c"
done
gcc -O2 -Wall -o build/bench/take_turns bench/take_turns.c
take_turns=$PWD/build/bench/take_turns
floor_scan=$PWD/build/bench/floor_scan
floor_io=$PWD/build/bench/floor_io

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 bench/make_inputs.py "$work"
for d in small mebibyte long huge; do (cd "$work/$d" && "$program" >/dev/null); done
records=$(($(stat -c %s "$work/small/BBSLIST.INF") / 512))
output_bytes=$(cd "$work/small" && "$program" | wc -c)

turns() {  # folder, then take_turns' own arguments
  local folder=$1
  shift
  (cd "$folder" && "$take_turns" "$@")
}

echo "== time (whole processes taking turns; medians, and the median of the turn-by-turn ratios)"
turns "$work/small" $((2000 * scale)) "512 entries" \
  "bbslist=$program" \
  "floor_io=$floor_io $records $output_bytes" \
  "floor_io --allocate=$floor_io $records $output_bytes --allocate" \
  "cp=cp BBSLIST.DAT copy.dat"
# What the memory the converter must take costs by itself.
turns "$work/small" $((2000 * scale)) "the allocations alone" \
  "floor_io --allocate=$floor_io $records $output_bytes --allocate" \
  "floor_io=$floor_io $records $output_bytes"
for d in long huge; do
  case $d in
    long) title="256 MiB of 64 KiB lines" count=$((60 * scale)) ;;
    huge) title="1 GiB single line" count=$((20 * scale)) ;;
  esac
  turns "$work/$d" "$count" "$title" \
    "bbslist=$program" "floor_scan=$floor_scan" \
    "cat=cat BBSLIST.DAT" "wc -l=wc -l BBSLIST.DAT"
done

echo "== bbslist-import of 16 MiB of JSON whose keys come the other way round, against the usual order"
turns "$work/json" $((10 * scale)) "reversed keys" \
  "reversed=$import --from json reversed.json" "usual=$import --from json usual.json"

echo "== bbslist-import --substitute of one line of 2 Mi characters to substitute, each encoding against UTF-8"
turns "$work/substitutes" $((10 * scale)) "Windows-1252 (2 MiB)" \
  "windows-1252=$import --substitute --encoding windows-1252 windows-1252.txt" \
  "utf-8=$import --substitute utf-8.txt"
turns "$work/substitutes" $((10 * scale)) "UTF-16 (4 MiB)" \
  "utf-16=$import --substitute utf-16.txt" "utf-8=$import --substitute utf-8.txt"

echo "== bbslist-import --edits: 8,000 edits of a 16 MiB list against 4,000 of an 8 MiB one"
turns "$work/edits" $((5 * scale)) "list and edits doubled" \
  "16 MiB, 8000=$import --edits edits-8000.json list-16.dat" \
  "8 MiB, 4000=$import --edits edits-4000.json list-8.dat"

echo "== bbslist-import --from csv of 16 MiB, against the text import of the same bytes"
for name in ends cells long; do
  turns "$work/csv" $((5 * scale)) "CSV, $name (16 MiB)" \
    "csv=$import --from csv $name.csv" "text=$import --from text $name.csv"
done

echo "== bbslist-check against the converter, on the same lists"
turns "$work/small" $((2000 * scale)) "check, 512 entries" "check=$check" "bbslist=$program"
turns "$work/long" $((60 * scale)) "check, 256 MiB of 64 KiB lines" "check=$check" "bbslist=$program"
turns "$work/huge" $((20 * scale)) "check, 1 GiB single line" "check=$check" "bbslist=$program"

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

for name in ends cells long; do
  csv=$(peak "$work/csv" "$import" --from csv "$name.csv")
  text=$(peak "$work/csv" "$import" --from text "$name.csv")
  bytes=$(stat -c %s "$work/csv/$name.csv")
  python3 -c 'import sys; n,c,t,b=sys.argv[1],int(sys.argv[2]),int(sys.argv[3]),int(sys.argv[4]); print(f"--from csv, {n:<6} {c:>8} KiB, {c*1024/b:.2f} times the input (text import {t} KiB); bound {4*b//1024 + 32768} KiB")' \
    "$name" "$csv" "$text" "$bytes"
done

for size in 8 16; do
  count=$((size * 500))
  used=$(peak "$work/edits" "$import" --edits "edits-$count.json" "list-$size.dat")
  bytes=$(stat -c %s "$work/edits/list-$size.dat")
  python3 -c 'import sys; s,u,b=sys.argv[1],int(sys.argv[2]),int(sys.argv[3]); print(f"--edits, {s} MiB {u:>8} KiB, {u*1024/b:.2f} times the list")' \
    "$size" "$used" "$bytes"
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
