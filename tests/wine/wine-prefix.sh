# Sourced by the scripts that run Windows programs under Wine: the build's own Wine prefix, made
# once and reused (one whose set-up did not finish is made again), with its wineserver started.
#
# use_wine_prefix BUILD_DIR: exports WINEPREFIX and the quiet settings; fails (through the
# caller's fail) when Wine cannot run.
use_wine_prefix() {
    local build_dir=$1 tool
    for tool in wine wineboot wineserver; do
        command -v "$tool" >/dev/null ||
            fail "$tool is missing; the Windows tests need Wine (apt-get install wine wine32:i386)"
    done
    export WINEPREFIX="$build_dir/wineprefix"
    export WINEDEBUG=-all
    # No Mono or Gecko installer prompts: the tests need neither.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    unset DISPLAY

    local ready_mark="$WINEPREFIX/.mox-prefix-ready"
    if [ ! -e "$ready_mark" ]; then
        rm -rf "$WINEPREFIX"
        echo "creating the Wine prefix $WINEPREFIX"
        if ! wineboot --init >"$build_dir/wineboot.log" 2>&1; then
            cat "$build_dir/wineboot.log" >&2
            fail "wineboot --init failed: Wine cannot run on this machine"
        fi
        wineserver -w
        touch "$ready_mark"
    fi
    # Started here so that what it prints when stopped goes to a log, not into the test output.
    wineserver -p3 2>"$build_dir/wineserver.log"
}
