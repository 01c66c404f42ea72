#!/usr/bin/env bash
# Renders each manual page with groff's warnings all on; any warning fails.
# The pages are one release's: they carry one date.
set -u
status=0
for page in "$@"; do
  warnings=$(groff -man -ww -z "$page" 2>&1)
  if [ $? -ne 0 ] || [ -n "$warnings" ]; then
    echo "FAIL $page"
    printf '%s\n' "$warnings"
    status=1
  else
    echo "ok   $page"
  fi
done
dates=$(awk '/^\.TH / {print $4}' "$@" | sort -u)
if [ "$(printf '%s\n' "$dates" | wc -l)" -ne 1 ]; then
  echo "FAIL the pages carry more than one date:" $dates
  status=1
else
  echo "ok   one date: $dates"
fi
exit $status
