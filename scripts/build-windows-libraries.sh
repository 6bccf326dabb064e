#!/usr/bin/env bash
# Cross-builds the QR and barcode encoders (libqrencode, zint) and what moxprint.exe draws its
# pictures with (zlib, libpng, FreeType) as static 32-bit Windows libraries from Debian's source
# packages, for the Windows DLLs and moxprint.exe: Debian ships them for Linux only. The same
# versions as the Linux -dev packages when those are installed.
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
fetch_source zlib zlib1g-dev
fetch_source libpng1.6 libpng-dev
fetch_source freetype libfreetype-dev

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

# zlib: its static library alone (its CMake always adds the DLL and the examples).
configure_for_windows "$work/zlib" "$work/zlib-build"
cmake --build "$work/zlib-build" --target zlibstatic -j "$jobs" >/dev/null
install -m 644 "$work/zlib/zlib.h" "$work/zlib-build/zconf.h" "$prefix/include/"
install -m 644 "$work/zlib-build/libzlibstatic.a" "$prefix/lib/libz.a"
zlib_found=(-DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a")

# libpng: the static library alone, on that zlib; no SIMD code, which only speeds up reading.
configure_for_windows "$work/libpng1.6" "$work/libpng-build" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF "${zlib_found[@]}"
cmake --build "$work/libpng-build" --target png_static -j "$jobs" >/dev/null
install -m 644 "$work/libpng1.6/png.h" "$work/libpng1.6/pngconf.h" \
    "$work/libpng-build/pnglibconf.h" "$prefix/include/"
install -m 644 "$work/libpng-build/libpng16.a" "$prefix/lib/libpng.a"

# FreeType: the static library with zlib and libpng (compressed and colour bitmap fonts), without
# bzip2, Brotli or HarfBuzz; its headers in include/freetype2, as pkg-config gives them on Linux.
configure_for_windows "$work/freetype" "$work/freetype-build" -DBUILD_SHARED_LIBS=OFF \
    -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DSKIP_INSTALL_LIBRARIES=ON "${zlib_found[@]}" \
    -DPNG_PNG_INCLUDE_DIR="$prefix/include" -DPNG_LIBRARY="$prefix/lib/libpng.a"
cmake --build "$work/freetype-build" -j "$jobs" >/dev/null
cmake --install "$work/freetype-build" >/dev/null
install -m 644 "$work/freetype-build/libfreetype.a" "$prefix/lib/"

{
    echo "Static i686-w64-mingw32 libraries built from Debian's source packages:"
    echo "source package, Debian version, upstream tarball, its SHA-256 (as in the .dsc)"
    cat "$work/fetched"
    echo "built by: $built_by"
} >"$sources_file.part"
mv "$sources_file.part" "$sources_file"
