#!/usr/bin/env bash
# The recorder's command line as a user meets it: exit statuses, one-line errors
# naming the argument at fault, and no file left behind when it cannot write.
# Usage: cli_test.sh PATH/TO/rosefall-preview
set -uo pipefail
recorder=$(realpath "$1")
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# setpriv and script come with util-linux, which scripts/setup tests installs.
for tool in setpriv script; do
  command -v "$tool" >/dev/null || { echo "FAIL: missing $tool: run scripts/setup tests"; exit 1; }
done

# run ARGS...: runs the recorder in $work, setting status, out and err.
run() {
  (cd "$work" && "$recorder" "$@" >"$work/.stdout" 2>"$work/.stderr")
  status=$?
  out=$(cat "$work/.stdout")
  err=$(cat "$work/.stderr")
  rm -f "$work/.stdout" "$work/.stderr"
}

# expect_one_line_naming STATUS TEXT ARGS...
expect_error() {
  local want=$1 named=$2
  shift 2
  run "$@"
  [ "$status" -eq "$want" ] || fail "$* -> status $status, not $want"
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "$* -> not one line: $err"
  [[ $err == *"$named"* ]] || fail "$* -> '$err' does not name '$named'"
  [ -z "$out" ] || fail "$* -> wrote to stdout: $out"
}

expect_empty() {
  local dir=$1 what=$2
  [ -z "$(ls -A "$dir")" ] || fail "$what left $(ls -A "$dir")"
}

# Help.
run --help
[ "$status" -eq 0 ] || fail "--help -> status $status"
[[ $out == Usage:\ rosefall-preview* ]] || fail "--help printed: $out"
[ -z "$err" ] || fail "--help wrote to stderr: $err"

# Bad arguments: status 2, nothing written.
bad_arguments=(
  "--frames|out.gif --frames 3"
  "--size|out.gif --size 0x5"
  "--size|out.gif --size abc"
  "--seconds|out.gif --seconds -1"
  "--dpi|out.gif --dpi 0"
  "OUT.gif|--seconds 1"
)
for case in "${bad_arguments[@]}"; do
  named=${case%%|*}
  read -ra args <<<"${case#*|}"
  expect_error 2 "$named" "${args[@]}"
done
expect_empty "$work" "bad arguments"

# Places it cannot write: status 1, and nothing left there.
expect_error 1 "no-such-folder/out.gif" no-such-folder/out.gif --seconds 0.1
expect_empty "$work" "a missing folder"

mkdir "$work/folder"
expect_error 1 "folder" folder --seconds 0.1
expect_empty "$work/folder" "writing onto a folder"
rmdir "$work/folder"

# A read-only folder stops everyone but root, so as root the recorder runs as nobody.
mkdir -m 0555 "$work/read-only"
chmod 0755 "$work"
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
(cd "$work" && "${as_user[@]}" "$recorder" read-only/out.gif --seconds 0.1 >/dev/null 2>"$work/.stderr")
status=$?
err=$(cat "$work/.stderr")
rm -f "$work/.stderr"
[ "$status" -eq 1 ] || fail "read-only folder -> status $status"
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] && [[ $err == *read-only/out.gif* ]] || fail "read-only folder -> '$err'"
expect_empty "$work/read-only" "a read-only folder"
rmdir "$work/read-only"

# Success: quiet when stderr is no terminal, and the file gets the usual mode.
(umask 022 && cd "$work" && "$recorder" ok.gif --size 64x48 --seconds 0.25 --seed 3 2>"$work/.stderr")
status=$?
[ "$status" -eq 0 ] || fail "a good recording -> status $status"
[ -s "$work/.stderr" ] && fail "a good recording wrote to stderr: $(cat "$work/.stderr")"
[ "$(stat -c %a "$work/ok.gif" 2>/dev/null)" = 644 ] || fail "ok.gif has mode $(stat -c %a "$work/ok.gif" 2>&1)"
[ "$(ls -A "$work" | grep -v -e '^ok.gif$' -e '^.stderr$')" = "" ] || fail "a good recording left $(ls -A "$work")"

# On a terminal, a line counts the frames while they encode; script(1) gives the
# recorder one.
shown=$(cd "$work" && script -qec "'$recorder' tty.gif --size 64x48 --seconds 0.25 --seed 3" /dev/null)
[[ $shown == *"encoding frame 8 of 8"* ]] || fail "no progress line on a terminal: $shown"

[ "$failures" -eq 0 ] && echo "all command-line cases pass"
exit $((failures > 0))
