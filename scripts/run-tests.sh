#!/usr/bin/env bash
# Installs what is missing, then builds and runs every suite: the Linux library with its unit and
# integration tests (plain, under ASan/UBSan and under ThreadSanitizer), then the Windows DLL
# under Wine. The ThreadSanitizer run takes the library's and moxprint's own suites and leaves out
# the umockdev test: its emulated printer answers on GLib's thread, and GLib is not built with
# ThreadSanitizer, so every hand-over there would show as a race. The binding, package and demo
# tests run no threads of the library's and are left to the other builds.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh tests
for preset in linux linux-asan linux-tsan win32; do
    echo "=== $preset ==="
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
echo "All suites passed."
