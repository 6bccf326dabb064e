#!/usr/bin/env bash
# Installs what is missing, then builds and runs every suite: the Linux library with its unit and
# integration tests (plain, under ASan/UBSan and under ThreadSanitizer), then the Windows DLL
# under Wine. tests/CMakeLists.txt says which suite runs in which build, each with its label.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-dependencies.sh tests
for preset in linux linux-asan linux-tsan win32; do
    echo "=== $preset ==="
    cmake --preset "$preset"
    # Every core this machine has; the presets' own four are for a build by hand beside other work.
    cmake --build --preset "$preset" --parallel "$(nproc)"
    ctest --preset "$preset"
done
echo "All suites passed."
