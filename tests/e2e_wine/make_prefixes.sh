#!/bin/sh
# Makes the end-to-end tests' Wine prefixes afresh, once per test run: one at
# Wine's default 96 dpi and one with the desktop at 120 dpi. Both are initialised
# in parallel; wineserver -w waits until each has written its registry.
#   make_prefixes.sh WINE FOLDER
set -eu
wine=$1
folder=$2
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY

make_prefix() {
  rm -rf "$1"
  mkdir -p "$1"
  WINEPREFIX=$1 "$wine" wineboot -i >/dev/null 2>&1
  WINEPREFIX=$1 "$wineserver" -w
}

make_prefix "$folder/prefix96" &
make_prefix "$folder/prefix120" &
wait
WINEPREFIX=$folder/prefix120 "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 120 /f >/dev/null 2>&1
WINEPREFIX=$folder/prefix120 "$wineserver" -w
echo "prefixes ready in $folder"
