# Shared by the install tests: failures are counted and reported together, and a
# missing tool fails the test by name, since scripts/setup tests installs all of them.
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

require_tools() {
  local tool missing=()
  for tool in "$@"; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "FAIL: missing ${missing[*]}: run scripts/setup tests (scripts/packages/preview.txt lists them)"
    exit 1
  fi
}

finish() {
  [ "$failures" -eq 0 ] && echo "all $1 checks pass"
  exit $((failures > 0))
}
