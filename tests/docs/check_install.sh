#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks that both programs and
# both manual pages land where they belong, and that the programs run.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/bbslist bin/bbslist-dump share/man/man1/bbslist.1 \
            share/man/man1/bbslist-dump.1; do
  [ -f "$prefix/$file" ] || { echo "FAIL: $file not installed"; exit 1; }
  echo "ok   $file"
done
"$prefix/bin/bbslist-dump" --version
cd "$prefix" && "$prefix/bin/bbslist" >/dev/null || [ $? -eq 1 ]
