#!/usr/bin/env bash
# A library user's C program built against the library, then run against moxprint serve:
#   find-package  installed with cmake --install into a fresh prefix, found with find_package
#   pkg-config    the same install, compiled with the flags pkg-config gives
#   subdirectory  the source tree added to the user's project (tests, benchmarks, tool and
#                 -Werror all off there)
# An installed program finds the library through the loader path alone: no rpath anywhere.
#
# Usage: consumer-test.sh BUILD_DIR MODE
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build_dir=$(realpath "$1")
mode=$2
test_name=consumer-$mode
source "$here/package-test-lib.sh"
need cmake cc pkg-config readelf
make_work "$build_dir"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
major=${version%%.*}
text="Hello from a MoxPrinterDll user, $mode"$'\n'

# install_into PREFIX: cmake --install, and the files the install must hold.
install_into() {
    local prefix=$1 file
    cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" ||
        fail "cmake --install failed: $(cat "$work/install.log")"
    for file in include/MoxPrinterDll.h "lib/libMoxPrinterDll.so.$version" bin/moxprint \
                lib/cmake/MoxPrinterDll/MoxPrinterDllConfig.cmake \
                lib/cmake/MoxPrinterDll/MoxPrinterDllConfigVersion.cmake \
                lib/pkgconfig/MoxPrinterDll.pc lib/udev/rules.d/60-moxprinterdll-usb-printers.rules \
                lib/cups/backend/moxprint; do
        [ -f "$prefix/$file" ] || fail "the install has no $file: $(cat "$work/install.log")"
    done
    # The spooler runs a backend others may run as its own user, lp.
    [ "$(stat -c %a "$prefix/lib/cups/backend/moxprint")" = 755 ] ||
        fail "the spooler backend's mode is $(stat -c %a "$prefix/lib/cups/backend/moxprint"), not 755"
    [ "$(readlink "$prefix/lib/libMoxPrinterDll.so")" = "libMoxPrinterDll.so.$major" ] &&
        [ "$(readlink "$prefix/lib/libMoxPrinterDll.so.$major")" = "libMoxPrinterDll.so.$version" ] ||
        fail "the library's links are not libMoxPrinterDll.so -> .so.$major -> .so.$version"
    readelf -d "$prefix/lib/libMoxPrinterDll.so.$version" |
        grep "SONAME.*\[libMoxPrinterDll.so.$major\]" >/dev/null || fail "the library's SONAME is not libMoxPrinterDll.so.$major"
    [ "$(LD_LIBRARY_PATH=$prefix/lib "$prefix/bin/moxprint" --version)" = "moxprint $version" ] ||
        fail "the installed moxprint --version does not say moxprint $version"
}

# expect_no_rpath BINARY: the binary names the library by its SONAME and carries no search path.
expect_no_rpath() {
    readelf -d "$1" | grep "NEEDED.*\[libMoxPrinterDll.so.$major\]" >/dev/null ||
        fail "$(basename "$1") does not need libMoxPrinterDll.so.$major"
    ! readelf -d "$1" | grep -E 'RPATH|RUNPATH' >/dev/null || fail "$(basename "$1") carries an rpath"
}

prefix=$work/prefix
case $mode in
    find-package)
        install_into "$prefix"
        cmake -S "$here/consumer" -B "$work/build" -DMOX_CONSUME=find-package \
              -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_SKIP_RPATH=ON >"$work/configure.log" 2>&1 ||
            fail "configuring with find_package failed: $(cat "$work/configure.log")"
        cmake --build "$work/build" >"$work/build.log" 2>&1 || fail "building failed: $(cat "$work/build.log")"
        program=$work/build/receipt
        loader_path=$prefix/lib
        ;;
    pkg-config)
        install_into "$prefix"
        # Only the install's own folder, so that no other MoxPrinterDll.pc can answer.
        export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
        [ "$(pkg-config --modversion MoxPrinterDll)" = "$version" ] || fail "pkg-config gives no version $version"
        mkdir -p "$work/build"
        # shellcheck disable=SC2046
        cc "$here/consumer/receipt.c" -o "$work/build/receipt" $(pkg-config --cflags --libs MoxPrinterDll) ||
            fail "compiling with pkg-config's flags failed"
        program=$work/build/receipt
        loader_path=$prefix/lib
        ;;
    subdirectory)
        # The test packages must not be needed: looking for them fails the configuration.
        cmake -S "$here/consumer" -B "$work/build" -DMOX_CONSUME=subdirectory \
              -DMOX_SOURCE_DIR="$here/../.." -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
              -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
              >"$work/configure.log" 2>&1 || fail "configuring as a subdirectory failed: $(cat "$work/configure.log")"
        for option in MOX_BUILD_TESTS MOX_BUILD_BENCHMARKS MOX_BUILD_TOOLS; do
            grep -qx "$option:BOOL=OFF" "$work/build/CMakeCache.txt" || fail "$option is not off in a subdirectory"
        done
        ! grep -q -- -Werror "$work/build/compile_commands.json" || fail "the library is built with -Werror"
        [ ! -e "$work/build/CPackConfig.cmake" ] || fail "the library set up packaging in the user's project"
        cmake --build "$work/build" -j4 >"$work/build.log" 2>&1 || fail "building failed: $(tail -50 "$work/build.log")"
        program=$work/build/receipt
        loader_path=$work/build/MoxPrinterDll
        ;;
    *) fail "unknown mode $mode" ;;
esac

if [ "$mode" != subdirectory ]; then
    expect_no_rpath "$program"
    expect_no_rpath "$prefix/bin/moxprint"
    LD_LIBRARY_PATH=$loader_path ldd "$program" |
        grep -F "libMoxPrinterDll.so.$major => $loader_path/libMoxPrinterDll.so.$major" >/dev/null ||
        fail "the loader does not take the library from $loader_path"
    start_virtual_printer env LD_LIBRARY_PATH="$loader_path" "$prefix/bin/moxprint" serve \
        --listen 127.0.0.1:0 --raw "$work/raw.bin"
else
    start_virtual_printer "$build_dir/moxprint" serve --listen 127.0.0.1:0 --raw "$work/raw.bin"
fi
LD_LIBRARY_PATH=$loader_path "$program" "$port" "$text" || fail "the program failed (exit $?)"
printf '%s\x1dV\x01' "$text" >"$work/expected.bin"
expect_received "$work/expected.bin"
echo "consumer-test ($mode): the program printed through the library"
