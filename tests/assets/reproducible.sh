#!/bin/bash
# Regenerates the pictures into a scratch directory and compares them byte for
# byte with the committed ones, so a change to the drawing source or the
# generator cannot land without the GIFs that it produces.
# Usage: reproducible.sh PYTHON
set -euo pipefail
python=$1

assets="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../assets" && pwd)"
"$python" -c "import PIL.Image, PIL.ImageFont" 2>/dev/null || {
  echo "$python cannot import PIL: install the Debian package python3-pil (scripts/setup tests does)"
  exit 1
}
font=$("$python" -c "import json, sys; print(json.load(open(sys.argv[1]))['font'])" "$assets/src/picture2.json")
[ -f "$font" ] || {
  echo "font $font is missing: install the Debian package fonts-dancingscript (scripts/setup tests does)"
  exit 1
}
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

"$python" "$assets/make_pictures.py" "$out"

status=0
for f in picture1.gif picture2.gif; do
    if ! cmp "$assets/$f" "$out/$f"; then
        echo "$f: committed file differs from a fresh run of make_pictures.py" >&2
        status=1
    fi
done
exit $status
