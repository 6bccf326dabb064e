#!/usr/bin/env bash
# Installs the Debian packages a purpose needs, when any is missing.
#
# Usage: install-dependencies.sh [demo|tests]     (tests, the default, includes demo)
#        install-dependencies.sh --list demo|tests  (prints the packages, one a line)
set -euo pipefail

# Building the library and moxprint, and running moxprint: the demo, an install, the Debian
# package.
demo_packages=(cmake make gcc g++ pkg-config libusb-1.0-0-dev
               libpng-dev libjpeg62-turbo-dev libqrencode-dev libzint-dev libfreetype-dev
               fonts-dejavu-core fonts-droid-fallback
               # Receipt text no code table holds, drawn: its order, shaping and fonts
               libfribidi-dev libharfbuzz-dev fonts-noto-core fonts-noto-cjk
               # moxprint status --json
               nlohmann-json3-dev
               # moxprint bridge's TLS (its web server is built from Debian's source package)
               libssl-dev)

# Everything the test suites need beyond that (Node.js and npm come separately, below).
test_packages=(googletest libgtest-dev libgmock-dev libbenchmark-dev umockdev libumockdev-dev
               g++-mingw-w64-i686 socat wine wine32:i386 zbar-tools time mono-mcs mono-runtime
               fp-compiler
               # PDF417 symbols read back from pictures (zbar reads no PDF417)
               libzxing-dev
               # hb-view: the drawing that drawn text in moxprint's pictures is held to
               libharfbuzz-bin
               # The Windows moxprint's picture decoder (the Linux one uses libpng and libjpeg)
               libstb-dev
               # The binding tests: Debian's python3 with pip and venv (the package installs
               # offline into a venv), and the Free Pascal sources that make the i386-win32
               # cross-compiler Debian does not ship
               python3 python3-pip python3-venv python3-setuptools python3-wheel fp-units-rtl
               fpc-source
               # The bridge's tests listen to its WebSocket and make its TLS certificate
               python3-websockets openssl
               # The Windows package's import library for Microsoft's linker, and its test
               llvm lld clang
               # The Debian packages: their dependencies read from the binaries, and lintian
               dpkg-dev lintian
               # moxprint's man page, made from its help
               help2man
               # The CUPS backend's tests: a private scheduler, its clients and ipptool; the
               # benchmark's socket backend, to compare with, comes in cups
               cups-daemon cups-client cups-ipp-utils cups
               # Web pages printing through moxprint bridge, in a real browser
               chromium)

purpose=tests
if [ "${1:-}" = --list ]; then
    case "${2:-}" in
        demo) printf '%s\n' "${demo_packages[@]}" ;;
        tests) printf '%s\n' "${demo_packages[@]}" "${test_packages[@]}" ;;
        *) echo "usage: $0 --list demo|tests" >&2; exit 2 ;;
    esac
    exit 0
fi
case "${1:-tests}" in
    demo) purpose=demo; packages=("${demo_packages[@]}") ;;
    tests) packages=("${demo_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: $0 [demo|tests]" >&2; exit 2 ;;
esac

# Every build makes moxprint bridge's web server from Debian's source package
# (scripts/build-civetweb.sh), and the Windows build libqrencode and zint too
# (scripts/build-windows-libraries.sh): a source list beside each binary one.
debian_sources=/etc/apt/sources.list.d/debian.sources
source_list=/etc/apt/sources.list.d/debian-sources.sources
need_source_list=false
[ -f "$debian_sources" ] && [ ! -f "$source_list" ] && need_source_list=true

missing=()
# Node.js from any source will do; Debian's packages only where there is none.
[ "$purpose" = tests ] && ! command -v npm >/dev/null && missing+=(nodejs npm)
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep 'install ok installed' >/dev/null ||
        missing+=("$package")
done

run_as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"
    elif command -v sudo >/dev/null; then sudo "$@"
    else echo "error: installing ${missing[*]:-the source list} needs root (or sudo)" >&2; exit 1
    fi
}
if $need_source_list; then
    echo "Adding Debian's source list: $source_list"
    sed 's/^Types: deb$/Types: deb-src/' "$debian_sources" | run_as_root tee "$source_list" >/dev/null
    [ ${#missing[@]} -gt 0 ] || run_as_root apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    # Wine's 32-bit half.
    if [ "$purpose" = tests ] && ! dpkg --print-foreign-architectures | grep -x i386 >/dev/null; then
        run_as_root dpkg --add-architecture i386
    fi
    run_as_root apt-get update -qq
    run_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
        -o DPkg::Lock::Timeout=900 "${missing[@]}"
fi
# The npm packages of moxprint's tests are installed by each build that runs them, from the lock
# files in tools/tests (see tests/CMakeLists.txt).
exit 0
