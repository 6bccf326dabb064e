#!/usr/bin/env bash
# Cross-builds the QR and barcode encoders (libqrencode, zint) as static 32-bit Windows libraries
# from Debian's source packages, for the Windows DLLs and moxprint.exe: Debian ships them for Linux
# only. The same versions as the Linux -dev packages when those are installed.
#
# Usage: build-windows-libraries.sh PREFIX
#   PREFIX gets include/, lib/, share/source/ (libqrencode's Debian source, which its licence asks
#   to be shipped with the binaries) and SOURCES.txt (the packages and versions used).
#   Nothing is done when PREFIX is already complete for this script's text.
# Needs Debian's source list (deb-src), which `scripts/install-dependencies.sh tests` adds.
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 PREFIX" >&2
    exit 2
fi
mkdir -p "$1"
prefix=$(cd "$1" && pwd)
scripts=$(cd "$(dirname "$0")" && pwd)
toolchain=$scripts/mingw-i686.cmake
jobs=4
# shellcheck source=debian-source.sh
source "$scripts/debian-source.sh"
start_prefix "$prefix" "$0"

# Configures a source tree for the project's MinGW toolchain, optimised for size as the win32
# preset builds.
configure_for_windows() {
    cmake -S "$1" -B "$2" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=MinSizeRel \
        -DCMAKE_INSTALL_PREFIX="$prefix" "${@:3}" >"$2.configure.log" 2>&1 ||
        { cat "$2.configure.log" >&2; exit 1; }
}

fetch_source qrencode libqrencode-dev
fetch_source zint libzint-dev

# libqrencode: the library alone, without the qrencode program, its PNG output or its tests.
configure_for_windows "$work/qrencode" "$work/qrencode-build" -DBUILD_SHARED_LIBS=OFF \
    -DWITH_TOOLS=OFF -DWITH_TESTS=OFF -DWITHOUT_PNG=ON
cmake --build "$work/qrencode-build" -j "$jobs" >/dev/null
install -m 644 "$work/qrencode/qrencode.h" "$prefix/include/"
install -m 644 "$work/qrencode-build/libqrencode.a" "$prefix/lib/"
# The LGPL asks for the library's source beside the binaries: the Windows package ships it.
mkdir -p "$prefix/share/source"
cp "$work"/qrencode_*.dsc "$work"/qrencode_*.orig.tar.* "$prefix/share/source/"

# zint: its static library alone (its CMake always adds the DLL and the program), without PNG.
configure_for_windows "$work/zint" "$work/zint-build" -DZINT_STATIC=ON -DZINT_USE_PNG=OFF \
    -DZINT_USE_QT=OFF
cmake --build "$work/zint-build" --target zint-static -j "$jobs" >/dev/null
install -m 644 "$work/zint/backend/zint.h" "$prefix/include/"
install -m 644 "$work/zint-build/backend/libzint-static.a" "$prefix/lib/libzint.a"

{
    echo "Static i686-w64-mingw32 libraries built from Debian's source packages:"
    echo "source package, Debian version, upstream tarball, its SHA-256 (as in the .dsc)"
    cat "$work/fetched"
    echo "built by: $built_by"
} >"$sources_file.part"
mv "$sources_file.part" "$sources_file"
