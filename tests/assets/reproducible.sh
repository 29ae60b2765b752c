#!/bin/bash
# Regenerates the pictures into a scratch directory and compares them byte for
# byte with the committed ones, so a change to the drawing source or the
# generator cannot land without the GIFs that it produces.
set -euo pipefail

assets="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../assets" && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

/usr/bin/python3 "$assets/make_pictures.py" "$out"

status=0
for f in picture1.gif picture2.gif; do
    if ! cmp "$assets/$f" "$out/$f"; then
        echo "$f: committed file differs from a fresh run of make_pictures.py" >&2
        status=1
    fi
done
exit $status
