#!/usr/bin/env bash
# Builds a Free Pascal cross-compiler for i386-win32, with its run-time units, from Debian's
# fpc-source and the installed compiler (Debian ships no win32 units or i386 compiler). Once:
# a finished toolchain in DEST is kept.
#
# Usage: fpc-win32-toolchain.sh DEST   (makes DEST/ppcross386 and DEST/units)
set -euo pipefail

fail() {
    echo "fpc-win32-toolchain: $*" >&2
    exit 1
}

[ $# -eq 1 ] || fail "usage: $0 DEST"
dest=$(realpath -m "$1")
command -v fpc >/dev/null || fail "fpc is missing (apt-get install fpc)"
version=$(fpc -iV)
sources=/usr/share/fpcsrc/$version
messages=/usr/lib/$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)/fpc/$version/msg/errore.msg
[ -d "$sources/compiler" ] && [ -d "$sources/rtl" ] ||
    fail "$sources is missing its compiler or rtl (apt-get install fpc-source)"
[ -f "$messages" ] || fail "$messages is missing (it comes with fp-compiler)"

stamp=$dest/.toolchain-$version
[ -e "$stamp" ] && [ -x "$dest/ppcross386" ] && exit 0

rm -rf "$dest"
mkdir -p "$dest/units" "$dest/source"
cp -r "$sources/compiler" "$sources/rtl" "$dest/source/"
log=$dest/build.log

# The compiler, for the i386 target: its message texts first, as its own Makefile makes them.
(
    cd "$dest/source/compiler"
    mkdir -p out
    fpc -FEout -FUout utils/msg2inc.pp
    out/msg2inc "$messages" msg msg
    fpc -di386 -Fui386 -Fusystems -Fux86 -Fii386 -Fix86 -Fi. -Fu. -FEout -FUout -Sg -O2 pp.pas
) >"$log" 2>&1 || fail "building the compiler failed; see $log"
cp "$dest/source/compiler/out/pp" "$dest/ppcross386"

# The run-time units: system, objpas, the start-up code, and every unit of the Windows RTL.
(
    cd "$dest/source/rtl/win32"
    compile() {
        "$dest/ppcross386" -Twin32 -Pi386 -n -FU"$dest/units" -Fu"$dest/units" -Fi../inc -Fi../i386 \
            -Fi../win -Fi../objpas -Fi../x86 -Fu../inc -Fu../win -Fu../objpas "$@"
    }
    compile -Us -Sg system.pp
    compile -I../objpas ../objpas/objpas.pp
    compile sysinitpas.pp
    compile -Fi../objpas/sysutils -Fi../objpas/classes -Fu../i386 -I../win/wininc -Fu../win/wininc \
        -Fu../x86 buildrtl
) >>"$log" 2>&1 || fail "building the win32 run-time units failed; see $log"

rm -rf "$dest/source"
touch "$stamp"
