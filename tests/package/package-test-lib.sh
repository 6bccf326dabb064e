# Shared by the package tests (sourced): failing loudly, a scratch folder, and a virtual printer
# to print to. The sourcing script sets test_name first.

fail() {
    echo "FAIL ($test_name): $*" >&2
    [ -f "${work:-}/serve.out" ] && { echo "--- serve output:" >&2; head -c 3000 "$work/serve.out" >&2; }
    exit 1
}

# need TOOL...: each tool is on PATH.
need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null ||
            fail "$tool is missing (scripts/install-dependencies.sh installs the test packages)"
    done
}

# make_work BUILD_DIR: work becomes a fresh folder under BUILD_DIR, removed on exit with the
# virtual printer.
serve_pid=
make_work() {
    work=$(mktemp -d "$1/$test_name.XXXXXX")
    trap 'stop_serve; rm -rf "$work"' EXIT
}

stop_serve() {
    if [ -n "$serve_pid" ]; then
        kill "$serve_pid" 2>/dev/null || true
        wait "$serve_pid" 2>/dev/null || true
        serve_pid=
    fi
}

# start_virtual_printer COMMAND...: a moxprint serve on port 0 of 127.0.0.1; sets port.
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/tests/end-to-end/virtual-printer.sh"

# expect_received FILE: the virtual printer received exactly the bytes of FILE.
expect_received() {
    for _ in $(seq 200); do
        cmp -s "$1" "$work/raw.bin" && return 0
        sleep 0.05
    done
    fail "the virtual printer received $(od -An -c "$work/raw.bin" 2>/dev/null | head -c 400)," \
         "not $(od -An -c "$1" | head -c 400)"
}
