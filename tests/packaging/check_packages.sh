#!/usr/bin/env bash
# Checks the release packages in dist/ without installing anything into the
# machine's own folders: the checksums, lintian, each package unpacked and
# its converter run on the example list (the same output and record file as
# the build's own), the Windows texts' CR LF, and a second build of the
# same commit from a fresh clone in another folder, compared byte for byte.
#
# usage: bash tests/packaging/check_packages.sh   (from the project's root,
#        after `cmake --workflow --preset package`, `--preset package-windows`,
#        `--preset package-web` and `--preset package-dos`)
set -uo pipefail
root=$PWD
version=$(sed -n 's/^project(bbslist VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
dist=$root/dist
deb=bbslist_${version}_amd64.deb
tarball=bbslist-${version}-linux-x86_64.tar.gz
zip=bbslist-${version}-win64.zip
web=bbslist-${version}-web.zip
dos=bbslist-${version}-dos.zip
work=$(mktemp -d)
trap 'WINEPREFIX="$work/wine" wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
failed=0

fail() { echo "FAIL $1: $2"; failed=1; }
pass() { echo "ok   $1: $2"; }
check() {  # package, what, command...
  local package=$1 what=$2
  shift 2
  if "$@" >"$work/out.txt" 2>&1; then pass "$package" "$what"; else
    fail "$package" "$what"; sed 's/^/     /' "$work/out.txt" | head -n 20; fi
}

# What the build's own converter makes of the example list.
mkdir "$work/expected"
cp examples/BBSLIST.DAT "$work/expected/"
(cd "$work/expected" && "$root/build/package/bbslist" >stdout.txt)

same_run() {  # folder, example, command...: runs the unpacked converter on the
               # package's example list
  local folder=$1 example=$2
  shift 2
  mkdir -p "$folder/run" && cp "$example" "$folder/run/BBSLIST.DAT" &&
    (cd "$folder/run" && "$@" >stdout.txt) &&
    cmp "$folder/run/stdout.txt" "$work/expected/stdout.txt" &&
    cmp "$folder/run/BBSLIST.INF" "$work/expected/BBSLIST.INF"
}

versions() {  # folder of the companions, suffix[, runner...]: each shows the one version
  local folder=$1 suffix=$2 program
  shift 2
  for program in bbslist-dump bbslist-check bbslist-import; do
    [ "$("$@" "$folder/$program$suffix" --version | tr -d '\r')" = "$program $version" ] || return 1
  done
}

check SHA256SUMS "every checksum" sh -c "cd '$dist' && sha256sum -c SHA256SUMS"

# --- The .deb
check "$deb" "lintian, no errors or warnings" lintian --fail-on error,warning "$dist/$deb"
check "$deb" "control: name, version, no dependencies" sh -c "
  [ \"\$(dpkg-deb -f '$dist/$deb' Package)\" = bbslist ] &&
  [ \"\$(dpkg-deb -f '$dist/$deb' Version)\" = '$version' ] &&
  [ -z \"\$(dpkg-deb -f '$dist/$deb' Depends)\" ]"
check "$deb" "unpacks" dpkg-deb -x "$dist/$deb" "$work/deb"
check "$deb" "the example list in the examples" \
  cmp examples/BBSLIST.DAT "$work/deb/usr/share/doc/bbslist/examples/BBSLIST.DAT"
check "$deb" "the converter on the example" same_run "$work/deb" \
  "$work/deb/usr/share/doc/bbslist/examples/BBSLIST.DAT" "$work/deb/usr/bin/bbslist"
check "$deb" "one version in every companion" versions "$work/deb/usr/bin" ""
check "$deb" "changelog names the version" sh -c "zcat '$work/deb/usr/share/doc/bbslist/changelog.gz' | head -n 1 | grep -q '^bbslist ($version) '"
check "$deb" "manual pages gzipped and sound" sh -c "
  for page in '$work'/deb/usr/share/man/man1/*.1.gz; do mandoc -Tlint -W warning \"\$page\" || exit 1; done
  [ \$(ls '$work'/deb/usr/share/man/man1/*.1.gz | wc -l) = 4 ]"

# --- The tarball
mkdir "$work/tar"
check "$tarball" "unpacks" tar -xzf "$dist/$tarball" -C "$work/tar"
top=$work/tar/bbslist-${version}-linux-x86_64
check "$tarball" "the example list in the examples" \
  cmp examples/BBSLIST.DAT "$top/share/doc/bbslist/examples/BBSLIST.DAT"
check "$tarball" "no lintian override, which is the .deb's" test ! -e "$top/share/lintian"
check "$tarball" "the converter on the example" same_run "$top" \
  "$top/share/doc/bbslist/examples/BBSLIST.DAT" "$top/bin/bbslist"
check "$tarball" "one version in every companion" versions "$top/bin" ""

# --- The zip, and its programs under wine
mkdir "$work/zip"
check "$zip" "unpacks" sh -c "cd '$work/zip' && cmake -E tar xf '$dist/$zip'"
top=$work/zip/bbslist-${version}-win64
check "$zip" "every text file has CR LF line ends" sh -c "
  for text in '$top'/*.txt; do
    if grep -q \$'[^\\r]\$' \"\$text\" || [ \"\$(tail -c 2 \"\$text\" | od -An -c | tr -d ' ')\" != '\\r\\n' ]; then
      echo \"\$text\"; exit 1; fi
  done"
check "$zip" "README.txt in plain ASCII, with no byte order mark" python3 -c "
import sys
text = open(sys.argv[1], 'rb').read()
sys.exit(0 if all(byte < 0x80 for byte in text) and text[:1] != b'\\xef' else 1)" "$top/README.txt"
check "$zip" "README.txt for users: no build commands, no source paths" sh -c "
  ! grep -q -E 'cmake|tools/test-all|platform/|list/' '$top/README.txt'"
check "$zip" "the example list beside the programs" cmp examples/BBSLIST.DAT "$top/BBSLIST.DAT"
check "$zip" "CHANGES.txt a plain list of versions" sh -c "
  head -n 1 '$top/CHANGES.txt' | grep -q '^bbslist $version, ' && ! grep -q 'urgency' '$top/CHANGES.txt'"
check "$zip" "README.txt and the manual pages read as a user would" \
  python3 tests/packaging/read_windows_texts.py "$top" "$version"
export WINEDEBUG=-all WINEPREFIX=$work/wine
unset DISPLAY
wineboot -i </dev/null >/dev/null 2>&1
check "$zip" "the converter on the example, under wine" same_run "$top" "$top/BBSLIST.DAT" \
  wine "$top/bbslist.exe"
check "$zip" "one version in every companion, under wine" versions "$top" ".exe" wine
check "$zip" "a missing file: 2 from bbslist-check, 1 from the others, as README.txt says" sh -c "
  cd '$work/zip' && grep -q 'line or a list that it cannot read' '$top/README.txt' &&
  { wine '$top/bbslist-check.exe' missing.dat; [ \$? = 2 ]; } &&
  { wine '$top/bbslist-dump.exe' missing.inf; [ \$? = 1 ]; } &&
  { wine '$top/bbslist-import.exe' missing.txt; [ \$? = 1 ]; }"

# --- The page's zip: the page, opening from index.html, and its programs
# the same as the Linux ones
mkdir "$work/web"
check "$web" "unpacks" sh -c "cd '$work/web' && cmake -E tar xf '$dist/$web'"
top=$work/web/bbslist-${version}-web
check "$web" "index.html and the four programs" sh -c "
  for file in index.html page.js queue.js model.js grid.js repair.js files.js app.js runner.js bbslist.js bbslist-dump.js bbslist-check.js bbslist-import.js; do
    [ -f '$top'/\$file ] || { echo \"no \$file\"; exit 1; }; done"
check "$web" "README.txt in plain ASCII: how to open the page, no network, what it keeps" python3 -c "
import sys
text = open(sys.argv[1], 'rb').read()
words = [b'index.html', b'No network', b'What it keeps']
sys.exit(0 if all(byte < 0x80 for byte in text) and all(w in text for w in words) else 1)" "$top/README.txt"
check "$web" "README.txt for users: no build commands, no source paths" sh -c "
  ! grep -q -E 'cmake|tools/test-all|platform/|web/' '$top/README.txt'"
check "$web" "its programs under node, against the Linux ones" \
  node tests/web/test_node.js "$top" build/package

# --- The MS-DOS zip: four files with 8.3 names at its root, texts in code
# page 437 with CR LF, the example list, and its program in DOSBox the same
# as the Linux one
mkdir "$work/dos"
check "$dos" "unpacks" sh -c "cd '$work/dos' && cmake -E tar xf '$dist/$dos'"
check "$dos" "BBSLIST.COM, EXAMPLE.DAT, README.TXT and LICENSE.TXT, nothing else" sh -c "
  [ \"\$(cd '$work/dos' && ls | tr '\\n' ' ')\" = 'BBSLIST.COM EXAMPLE.DAT LICENSE.TXT README.TXT ' ]"
check "$dos" "the example list beside the program" cmp examples/BBSLIST.DAT "$work/dos/EXAMPLE.DAT"
check "$dos" "texts in code page 437 with CR LF line ends" sh -c "
  for text in '$work'/dos/*.TXT; do
    iconv -f CP437 -t UTF-8 \"\$text\" >/dev/null || exit 1
    if grep -q \$'[^\\r]\$' \"\$text\" || [ \"\$(tail -c 2 \"\$text\" | od -An -c | tr -d ' ')\" != '\\r\\n' ]; then
      echo \"\$text\"; exit 1; fi
  done"
check "$dos" "at most 16 KiB" sh -c "[ \$(stat -c %s '$work/dos/BBSLIST.COM') -le 16384 ]"
dos_run() {  # runs the unpacked BBSLIST.COM in DOSBox on the example
  mkdir -p "$work/dos/run" "$work/dos/out" && cp "$work/dos/EXAMPLE.DAT" "$work/dos/run/BBSLIST.DAT" &&
    python3 -c "
import sys
sys.path.insert(0, 'tests/dos')
from dosbox import run_batch
run_batch(['c:', 'd:\\\\BBSLIST.COM > E:\\\\STDOUT.TXT'],
          {'c': '$work/dos/run', 'd': '$work/dos', 'e': '$work/dos/out'})" &&
    cmp "$work/dos/out/STDOUT.TXT" "$work/expected/stdout.txt" &&
    cmp "$work/dos/run/BBSLIST.INF" "$work/expected/BBSLIST.INF"
}
check "$dos" "the converter on the example, in DOSBox" dos_run

# --- Reproducible: the same commit built again in another folder
again=$work/another-folder/bbslist
check "all packages" "a fresh clone builds again" sh -c "
  git clone -q '$root' '$again' &&
  cd '$again' && umask 022 &&
  { cmake --workflow --preset package && cmake --workflow --preset package-windows &&
    cmake --workflow --preset package-web && cmake --workflow --preset package-dos; } \
    >'$work/again.log' 2>&1 || { tail -n 20 '$work/again.log'; exit 1; }"
for package in "$deb" "$tarball" "$zip" "$web" "$dos" SHA256SUMS; do
  check "$package" "the same bytes from the second build" cmp "$dist/$package" "$again/dist/$package"
done

# --- What must stop a release
check "all packages" "another umask is refused" sh -c "
  cd '$again' && umask 077 && ! cmake --build build/package --target dist >'$work/umask.log' 2>&1 &&
  grep -q 'packages are made with umask 022' '$work/umask.log'"
check "all packages" "a changelog of another version stops the build" sh -c "
  cd '$again' && sed -i '1s/($version)/(0.0.1)/' packaging/changelog &&
  ! cmake --preset package >'$work/version.log' 2>&1 &&
  grep -q 'not with version $version' '$work/version.log' && git checkout -q packaging/changelog"
check "all packages" "a manual page of another version stops the build" sh -c "
  cd '$again' && sed -i 's/\"bbslist $version\"/\"bbslist 0.0.1\"/' man/bbslist-check.1 &&
  ! cmake --preset package >'$work/version.log' 2>&1 &&
  grep -q 'names another version than $version' '$work/version.log' && git checkout -q man"

exit $failed
