#!/usr/bin/env bash
# Installs the Debian packages the build and the test suites need, when any is missing.
set -euo pipefail

packages=(cmake make g++ pkg-config googletest libgtest-dev libgmock-dev libbenchmark-dev
          libusb-1.0-0-dev umockdev libumockdev-dev g++-mingw-w64-i686 socat wine wine32:i386)

# The npm packages of moxprint's tests, each folder pinned by its package-lock.json and installed
# under build/ (not into the source tree) when that lock file changed; the tests then use them
# offline. tools/tests/npos: the independent ESC/POS parser the decoder is compared with;
# tools/tests/clients: third-party receipt libraries whose output the virtual printer is tried
# with. No install scripts and no optional packages: none of their native USB, serial or
# Bluetooth parts are used.
install_npm_folder() {
    local repo source target
    repo=$(cd "$(dirname "$0")/.." && pwd)
    source=$repo/tools/tests/$1
    target=$repo/build/$1
    cmp -s "$source/package-lock.json" "$target/package-lock.json" &&
        [ -d "$target/node_modules" ] && return 0
    echo "Installing the npm packages of tools/tests/$1 into build/$1"
    mkdir -p "$target"
    cp "$source/package.json" "$source/package-lock.json" "$target/"
    npm ci --prefix "$target" --ignore-scripts --omit=optional --no-audit --no-fund \
        --loglevel=error
}

install_npm_packages() {
    install_npm_folder npos
    install_npm_folder clients
}

missing=()
# Node.js from any source will do; Debian's packages only where there is none.
command -v npm >/dev/null || missing+=(nodejs npm)
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && { install_npm_packages; exit 0; }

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
install_npm_packages
