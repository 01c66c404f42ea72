#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks that every program, its
# manual page (gzipped, as Debian has them) and the documents land where
# they belong, and that the programs run.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for program in bbslist bbslist-dump bbslist-check bbslist-import; do
  for file in "bin/$program" "share/man/man1/$program.1.gz"; do
    [ -f "$prefix/$file" ] || { echo "FAIL: $file not installed"; exit 1; }
    echo "ok   $file"
  done
done
for file in share/doc/bbslist/copyright share/doc/bbslist/changelog.gz \
            share/doc/bbslist/examples/BBSLIST.DAT; do
  [ -f "$prefix/$file" ] || { echo "FAIL: $file not installed"; exit 1; }
  echo "ok   $file"
done
for companion in bbslist-dump bbslist-check bbslist-import; do
  "$prefix/bin/$companion" --version
done
cd "$prefix" && "$prefix/bin/bbslist" >/dev/null || [ $? -eq 1 ]
