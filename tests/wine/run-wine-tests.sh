#!/usr/bin/env bash
# Runs the Windows tests of the real DLL under Wine. Pairs of pseudo-terminals, joined by socat,
# stand in for cables: what is written on one COM or LPT name of the prefix arrives on the other.
#
# Usage: run-wine-tests.sh BUILD_DIR EXE...   (each EXE runs in turn; all must pass)
# Set GTEST_FILTER to run some of the tests only.
set -euo pipefail

fail() {
    echo "run-wine-tests: $*" >&2
    exit 1
}

[ $# -ge 2 ] || fail "usage: $0 BUILD_DIR EXE..."
build_dir=$(realpath "$1")
shift
executables=()
for exe in "$@"; do executables+=("$(realpath "$exe")"); done

command -v socat >/dev/null ||
    fail "socat is missing; the Windows tests need Wine and socat (apt-get install wine wine32:i386 socat)"
source "$(dirname "$(realpath "$0")")/wine-prefix.sh"
use_wine_prefix "$build_dir"

ports_dir=$(mktemp -d "$build_dir/wine-ports.XXXXXX")
socat_pids=()
cleanup() {
    local pid
    for pid in "${socat_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    wineserver -k 2>/dev/null || true
    rm -rf "$ports_dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

dosdevices="$WINEPREFIX/dosdevices"
[ -d "$dosdevices" ] || fail "$dosdevices is missing; remove $WINEPREFIX to make it again"

# link_pair A B: device names A and B (lower case, as in dosdevices) become the two ends of one
# pseudo-terminal pair. The names must match tests/wine/ComPorts.h, ParallelPortTest.cpp and
# tests/conformance/wine/WinePorts.cpp.
link_pair() {
    local a="$1" b="$2" i
    socat -d -d "pty,raw,echo=0,link=$ports_dir/$a" "pty,raw,echo=0,link=$ports_dir/$b" \
        2>"$ports_dir/socat-$a-$b.log" &
    socat_pids+=($!)
    for i in $(seq 100); do
        [ -e "$ports_dir/$a" ] && [ -e "$ports_dir/$b" ] && break
        kill -0 "${socat_pids[-1]}" 2>/dev/null ||
            fail "socat stopped: $(cat "$ports_dir/socat-$a-$b.log")"
        sleep 0.05
    done
    [ -e "$ports_dir/$a" ] && [ -e "$ports_dir/$b" ] || fail "socat made no pseudo-terminals"
    ln -sfn "$(readlink -f "$ports_dir/$a")" "$dosdevices/$a"
    ln -sfn "$(readlink -f "$ports_dir/$b")" "$dosdevices/$b"
}

link_pair com5 com6
link_pair com12 com7
link_pair com8 com11
# Wine opens LPTn through dosdevices/lptn like a COM name; a terminal behind it makes a port
# that takes time-outs and purges.
link_pair lpt1 lpt2
link_pair lpt4 lpt5
link_pair lpt6 lpt7
# The tests take COM9 and LPT3 for ports that do not exist (without a link, Wine would try
# /dev/lp2).
rm -f "$dosdevices/com9" "$dosdevices/lpt3"

status=0
for exe in "${executables[@]}"; do
    echo "run-wine-tests: wine $(basename "$exe")"
    wine "$exe" || status=$?
done
exit "$status"
