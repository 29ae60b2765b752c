#!/usr/bin/env bash
# The Windows ZIP that CPack makes: the program and its readme, and nothing else.
# Usage: zip_test.sh BUILD_DIR VERSION
set -uo pipefail
build=$1 version=$2
. "$(dirname "$0")/common.sh"
require_tools cpack unzip

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G ZIP -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; echo "FAIL: cpack"; exit 1; }
zip="$out/rosefall-$version-windows-x64.zip"
[ -f "$zip" ] || { echo "FAIL: no $(basename "$zip") in $(ls "$out")"; exit 1; }

top=rosefall-$version-windows-x64
listing=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
expected=$(printf '%s\n' "$top/README.txt" "$top/bin/rosefall.exe" | sort)
[ "$listing" = "$expected" ] || fail "the ZIP holds:
$listing"
unzip -p "$zip" "$top/README.txt" | grep -q "rosefall $version" || fail "the readme does not state $version"
unzip -p "$zip" "$top/bin/rosefall.exe" | head -c 2 | grep -q MZ || fail "rosefall.exe is no Windows program"

finish "Windows ZIP"
