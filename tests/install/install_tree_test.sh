#!/usr/bin/env bash
# cmake --install into an empty prefix: every file in its place, the desktop
# entry and the AppStream metadata valid, the manual pages readable, the icons of
# their stated sizes, and the version the project's own wherever it is stated.
# Usage: install_tree_test.sh BUILD_DIR VERSION
set -uo pipefail
build=$1 version=$2
. "$(dirname "$0")/common.sh"
require_tools desktop-file-validate appstreamcli man file gzip

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }

metainfo=share/metainfo/io.github.rosefall.rosefall.metainfo.xml
expected=(
  bin/rosefall
  bin/rosefall-preview
  libexec/xscreensaver/rosefall-saver
  share/xscreensaver/config/rosefall.xml
  share/applications/rosefall.desktop
  share/icons/hicolor/16x16/apps/rosefall.png
  share/icons/hicolor/32x32/apps/rosefall.png
  share/icons/hicolor/48x48/apps/rosefall.png
  share/icons/hicolor/128x128/apps/rosefall.png
  share/icons/hicolor/scalable/apps/rosefall.svg
  "$metainfo"
  share/man/man6/rosefall.6.gz
  share/man/man6/rosefall-preview.6.gz
  share/man/man6/rosefall-saver.6.gz
  share/doc/rosefall/copyright
  share/doc/rosefall/changelog.gz
)
for path in "${expected[@]}"; do
  [ -f "$prefix/$path" ] || fail "not installed: $path"
done
for program in bin/rosefall bin/rosefall-preview libexec/xscreensaver/rosefall-saver; do
  [ -x "$prefix/$program" ] || fail "$program is not executable"
done
# The screen-saver hack lives where the xscreensaver daemon looks for hacks.
stray=$(cd "$prefix" && find . -type f ! -path './bin/*' ! -path './share/*' ! -path './libexec/xscreensaver/*')
[ -z "$stray" ] || fail "installed outside bin/, share/ and libexec/xscreensaver/: $stray"

desktop="$prefix/share/applications/rosefall.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Exec=rosefall' "$desktop" || fail "the desktop entry does not run rosefall"
grep -qx 'Terminal=false' "$desktop" || fail "the desktop entry asks for a terminal"

appstreamcli validate --no-net "$prefix/$metainfo" >/dev/null || {
  appstreamcli validate --no-net "$prefix/$metainfo"
  fail "appstreamcli validate"
}
grep -q "<release version=\"$version\"" "$prefix/$metainfo" || fail "the metainfo's release is not $version"

for page in rosefall rosefall-preview rosefall-saver; do
  gz="$prefix/share/man/man6/$page.6.gz"
  gzip -t "$gz" || fail "$page.6.gz is not gzip"
  zcat "$gz" | grep -q "^\.TH .* 6 .*\"rosefall $version\"" ||
    fail "$page.6 does not state version $version"
  warnings=$(MANWIDTH=80 man --warnings -l "$gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
done
zcat "$prefix/share/doc/rosefall/changelog.gz" | head -1 | grep -q "^rosefall ($version)" ||
  fail "the changelog's first entry is not $version"

for size in 16 32 48 128; do
  file "$prefix/share/icons/hicolor/${size}x${size}/apps/rosefall.png" | grep -q "PNG image data, $size x $size" ||
    fail "the ${size}x${size} icon is $(file -b "$prefix/share/icons/hicolor/${size}x${size}/apps/rosefall.png")"
done

finish "install tree"
