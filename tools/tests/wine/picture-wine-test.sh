#!/usr/bin/env bash
# moxprint.exe's pictures under Wine, held by picture-reference.py to the reference PNG that the
# Linux build draws (and its own suite holds it to).
#
# Usage: picture-wine-test.sh BUILD_DIR PYTHON REFERENCE_PNG [MOXPRINT_EXE]
#   MOXPRINT_EXE defaults to the build's own moxprint.exe.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build_dir=$(realpath "$1")
fail() {
    echo "FAIL (picture-wine): $*" >&2
    exit 1
}
source "$here/../../../tests/wine/wine-prefix.sh"
use_wine_prefix "$build_dir"
work=$(mktemp -d "$build_dir/picture-wine.XXXXXX")
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
"$2" "$here/../end-to-end/picture-reference.py" check "$3" "$work/pictures" -- \
    wine "$(realpath "${4:-$build_dir/moxprint.exe}")"
