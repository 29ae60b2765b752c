#!/bin/sh
# Makes the screen saver tests' Wine prefix afresh, once per test run.
#   make_prefix.sh WINE FOLDER
set -eu
wine=$1
prefix=$2
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEPREFIX="$prefix"
unset DISPLAY
rm -rf "$prefix"
mkdir -p "$prefix"
"$wine" wineboot -i >/dev/null 2>&1
"$wineserver" -w
