#!/usr/bin/env bash
# The Windows ZIP that CPack makes: the program, the screen saver and the readme,
# and nothing else.
# Usage: zip_test.sh BUILD_DIR VERSION
set -uo pipefail
build=$1 version=$2
. "$(dirname "$0")/common.sh"
require_tools cpack unzip file

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G ZIP -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; echo "FAIL: cpack"; exit 1; }
zip="$out/rosefall-$version-windows-x64.zip"
[ -f "$zip" ] || { echo "FAIL: no $(basename "$zip") in $(ls "$out")"; exit 1; }

top=rosefall-$version-windows-x64
listing=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
expected=$(printf '%s\n' "$top/README.txt" "$top/bin/rosefall.exe" "$top/bin/rosefall.scr" | sort)
[ "$listing" = "$expected" ] || fail "the ZIP holds:
$listing"
unzip -q "$zip" -d "$out/unpacked"
grep -q "rosefall $version" "$out/unpacked/$top/README.txt" || fail "the readme does not state $version"
for program in rosefall.exe rosefall.scr; do
  file "$out/unpacked/$top/bin/$program" | grep -q 'PE32+ executable (GUI) x86-64' ||
    fail "$program is $(file -b "$out/unpacked/$top/bin/$program")"
done
grep -q 'rosefall.scr' "$out/unpacked/$top/README.txt" || fail "the readme does not tell of the screen saver"

finish "Windows ZIP"
