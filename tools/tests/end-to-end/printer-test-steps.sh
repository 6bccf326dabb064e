# Sourced by the end-to-end scripts that print to moxprint's virtual printer: a work folder
# removed at the end with the printer they started, and the steps they share. The script sets
# test_case; the virtual printer is started with --raw "$work/raw.bin" and --control
# "$work/control".

work=$(mktemp -d)
serve_pid=
cleanup() {
    if [ -n "$serve_pid" ]; then
        kill "$serve_pid" 2>/dev/null || true
        wait "$serve_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# The files of the work folder a failure shows the start of.
shown_on_failure=(serve.out)
fail() {
    echo "FAIL ($test_case): $*" >&2
    local name
    for name in "${shown_on_failure[@]}"; do
        [ -f "$work/$name" ] && { echo "--- $name:" >&2; head -c 4000 "$work/$name" >&2; }
    done
    exit 1
}

# expect_text FILE TEXT: FILE holds TEXT.
expect_text() {
    grep -qF -- "$2" "$1" || fail "'$2' not in $(basename "$1"):"$'\n'"$(head -c 3000 "$1")"
}

# wait_for_text FILE TEXT: until FILE holds TEXT (at most ten seconds).
wait_for_text() {
    for _ in $(seq 200); do
        grep -qF -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.05
    done
    expect_text "$1" "$2"
}

# control LINE: tells the virtual printer what happens.
control() {
    local answer
    answer=$(printf '%s\n' "$1" | socat -t 2 - "UNIX-CONNECT:$work/control") ||
        fail "the control socket took no '$1'"
    [ "$answer" = ok ] || fail "control '$1' answered: $answer"
}

# job_bytes_received [FROM]: what raw.bin holds (from byte FROM on) without the status and process
# ID requests the sender added.
job_bytes_received() {
    tail -c +$((${1:-0} + 1)) "$work/raw.bin" |
        perl -0777 -pe 's/\x10\x04[\x01-\x04]//g; s/\x1d\x28\x48\x06\x00\x30\x30.{4}//gs'
}
