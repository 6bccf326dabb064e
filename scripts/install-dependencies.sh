#!/usr/bin/env bash
# Installs the Debian packages the build and the test suites need, when any is missing.
set -euo pipefail

packages=(cmake make g++ pkg-config googletest libgtest-dev libgmock-dev libbenchmark-dev
          libusb-1.0-0-dev umockdev libumockdev-dev g++-mingw-w64-i686 socat wine wine32:i386)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
run_as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"
    elif command -v sudo >/dev/null; then sudo "$@"
    else echo "error: installing ${missing[*]} needs root (or sudo)" >&2; exit 1
    fi
}
dpkg --print-foreign-architectures | grep -qx i386 || run_as_root dpkg --add-architecture i386
run_as_root apt-get update -qq
run_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    "${missing[@]}"
