#!/usr/bin/env bash
# Installs what is missing, then builds and runs every suite: the Linux library with its unit and
# integration tests (plain and under ASan/UBSan), then the Windows DLL under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh tests
for preset in linux linux-asan win32; do
    echo "=== $preset ==="
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
echo "All suites passed."
