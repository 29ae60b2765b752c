#!/usr/bin/env bash
# The Debian package that CPack makes: its contents, its control fields, no
# lintian errors, and programs whose every library resolves once unpacked.
# Usage: deb_test.sh BUILD_DIR VERSION
set -uo pipefail
build=$1 version=$2
. "$(dirname "$0")/common.sh"
require_tools cpack dpkg-deb dpkg-shlibdeps lintian ldd

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$out"/rosefall_*.deb 2>/dev/null)
[ -n "$deb" ] || { echo "FAIL: no rosefall_*.deb in $(ls "$out")"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = rosefall ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
# Found by dpkg-shlibdeps from the programs themselves.
for library in libc6 libgif7 libstdc++6; do
  [[ $(field Depends) == *"$library"* ]] || fail "Depends lacks $library: $(field Depends)"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in usr/games/rosefall usr/games/rosefall-preview usr/share/applications/rosefall.desktop \
  usr/share/icons/hicolor/48x48/apps/rosefall.png usr/share/icons/hicolor/scalable/apps/rosefall.svg \
  usr/share/metainfo/io.github.rosefall.rosefall.metainfo.xml usr/share/man/man6/rosefall.6.gz \
  usr/share/man/man6/rosefall-preview.6.gz usr/share/doc/rosefall/copyright usr/share/doc/rosefall/changelog.gz \
  usr/libexec/xscreensaver/rosefall-saver usr/share/xscreensaver/config/rosefall.xml \
  usr/share/man/man6/rosefall-saver.6.gz; do
  grep -qx "./$path" <<<"$contents" || fail "the package lacks /$path"
done

lintian_out=$(lintian "$deb" 2>&1)
grep '^E:' <<<"$lintian_out" && fail "lintian reports errors"

root="$out/root"
dpkg -x "$deb" "$root"
for binary in "$root/usr/games/rosefall" "$root/usr/games/rosefall-preview" \
  "$root/usr/libexec/xscreensaver/rosefall-saver"; do
  program=$(basename "$binary")
  file "$binary" | grep -q 'stripped' && ! file "$binary" | grep -q 'not stripped' || fail "$program is not stripped"
  missing=$(ldd "$binary" 2>&1 | grep 'not found')
  [ -z "$missing" ] || fail "$program: $missing"
done
"$root/usr/games/rosefall-preview" "$out/unpacked.gif" --seconds 0.5 --size 320x240 || fail "the unpacked recorder"

finish "Debian package"
