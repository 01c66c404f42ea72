#!/usr/bin/env bash
# Renders each manual page with groff's warnings all on; any warning fails.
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
exit $status
