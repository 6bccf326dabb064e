#!/usr/bin/env bash
# The spooler's backend run as the spooler runs it (argv, DEVICE_URI, the job on standard input or
# in a file) against moxprint's virtual printer.
#
# Usage: cups-backend-tests.sh BACKEND MOXPRINT CASE
#        (CASE: discovery, discovery_usb, job, serial, paper-out, wait-ran-out, refused, confirm, bad-uri, cancel)
set -euo pipefail

for program in "$1" "$2"; do
    [ -x "$program" ] || { echo "FAIL: $program is missing; build it first" >&2; exit 1; }
done
backend=$(realpath "$1")
moxprint=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
test_case=$3
source "$here/printer-test-steps.sh"
shown_on_failure=(err serve.out)

source "$here/virtual-printer.sh"
start_serve() {
    start_virtual_printer "$moxprint" serve --listen 127.0.0.1:0 --raw "$work/raw.bin" \
        --control "$work/control" "$@"
}

# start_backend URI [FILE]: as the spooler runs it, for job 42 of COPIES copies (of FILE, or of
# the caller's standard input, not a background job's empty one), in the background; sets
# backend_pid, messages in err.
start_backend() {
    local uri=$1
    shift
    DEVICE_URI=$uri bash -c 'exec -a moxprint "$0" 42 cashier receipt "${COPIES:-1}" "" "$@"' \
        "$backend" "$@" <&0 2>"$work/err" &
    backend_pid=$!
}

# run_backend URI [FILE]: the same, to its end; sets status.
run_backend() {
    start_backend "$@"
    status=0
    wait "$backend_pid" || status=$?
}

expect_status() {
    [ "$status" -eq "$1" ] || fail "the backend exited $status, not $1"
}

make_job() {
    {
        printf '\x1b@\x1ba\x01backend job\n\x1ba\x00'
        seq 1 "$2" | sed 's/^/backend line /'
        printf '\x1dV\x01'
    } >"$1"
}

case_discovery() {
    status=0
    "$backend" >"$work/out" 2>"$work/err" || status=$?
    expect_status 0
    [ "$(head -n 1 "$work/out")" = 'network moxprint "ESC/POS receipt printer" "ESC/POS printer on the network (moxprint://HOST[:PORT])"' ] ||
        fail "first line: $(head -n 1 "$work/out")"
    # Every other line: CLASS URI "MAKE-AND-MODEL" "INFO" "DEVICE-ID" "LOCATION".
    if tail -n +2 "$work/out" | grep -vE '^(direct|serial) moxprint:[^ ]+( "[^"]*"){4}$'; then
        fail "lines not in the discovery format: $(cat "$work/out")"
    fi
}

# On an emulated bus: the printer of a vendor the library knows is offered by its IDs, the
# device that is no printer is not.
case_discovery_usb() {
    command -v umockdev-run >/dev/null ||
        fail "umockdev-run is missing; run scripts/install-dependencies.sh"
    status=0
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
        umockdev-run -d "$here/usb-printer.umockdev" -- "$backend" >"$work/out" 2>"$work/err" ||
        status=$?
    expect_status 0
    grep -qE '^direct moxprint:usb/0416:5011 ' "$work/out" ||
        fail "the emulated printer is not offered: $(cat "$work/out")"
    if grep -qi 'c52b' "$work/out"; then fail "the device that is no printer is offered"; fi
}

case_job() {
    start_serve
    make_job "$work/job.bin" 200
    run_backend "moxprint://127.0.0.1:$port" <"$work/job.bin"
    expect_status 0
    expect_text "$work/err" "INFO: printed"
    cmp <(job_bytes_received) "$work/job.bin" || fail "the job did not arrive byte for byte"
    # A file given, as often as the copies say; the queue's own port form with a slash.
    local before
    before=$(stat -c %s "$work/raw.bin")
    COPIES=2 run_backend "moxprint://127.0.0.1:$port/?confirm=off" "$work/job.bin"
    expect_status 0
    wait_for_text "$work/serve.out" "end of job 2"
    cmp <(job_bytes_received "$before") <(cat "$work/job.bin" "$work/job.bin") ||
        fail "two copies of the file did not arrive"
}

# The serial form, on the virtual printer's pseudo-terminal: sent, confirmed, byte for byte.
case_serial() {
    start_serve --pty
    local pty
    pty=$(grep -o 'ready on com:[^ ]*' "$work/serve.out" | sed 's/ready on com://') ||
        fail "serve made no pseudo-terminal"
    make_job "$work/job.bin" 50
    run_backend "moxprint:$pty?baud=115200&format=8N1" <"$work/job.bin"
    expect_status 0
    expect_text "$work/err" "INFO: printed"
    wait_for_text "$work/serve.out" "end of job 1"
    cmp <(job_bytes_received) "$work/job.bin" || fail "the job did not arrive byte for byte"
}

case_paper_out() {
    start_serve --speed 50
    make_job "$work/job.bin" 40
    start_backend "moxprint://127.0.0.1:$port?wait=60" <"$work/job.bin"
    wait_for_text "$work/serve.out" "|backend line 2 "
    control "paper out"
    wait_for_text "$work/err" "STATE: +media-empty"
    kill -0 "$backend_pid" 2>/dev/null || fail "the backend ended while the paper was out"
    control "paper in"
    wait "$backend_pid" || fail "the backend exited $?"
    expect_text "$work/err" "STATE: -media-empty"
    expect_text "$work/err" "INFO: printed"
    [ "$(grep -c "STATE: +media-empty" "$work/err")" -eq 1 ] || fail "raised more than once"
    cmp <(job_bytes_received) "$work/job.bin" || fail "the job's bytes did not arrive exactly once"
}

# Paper out and never put in: the job goes back to the queue, its reason still shown.
case_wait_ran_out() {
    start_serve --paper-out
    make_job "$work/job.bin" 3
    run_backend "moxprint://127.0.0.1:$port?wait=2" <"$work/job.bin"
    expect_status 1
    expect_text "$work/err" "STATE: +media-empty"
    expect_text "$work/err" "ERROR: not printed: paper out"
}

case_refused() {
    # A port that was free a moment ago: nothing listens there.
    local free
    free=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    make_job "$work/job.bin" 3
    local started=$SECONDS
    run_backend "moxprint://127.0.0.1:$free?connect=2" <"$work/job.bin"
    expect_status 1
    expect_text "$work/err" "STATE: +connecting-to-device"
    expect_text "$work/err" "STATE: -connecting-to-device"
    expect_text "$work/err" "ERROR: cannot reach the printer at 127.0.0.1:$free"
    [ "$(grep -c "STATE: +connecting-to-device" "$work/err")" -eq 1 ] || fail "raised more than once"
    [ $((SECONDS - started)) -ge 2 ] || fail "gave up before trying for 2 s"
}

# A printer that answers its status but never the process ID cannot confirm; one that answers
# nothing is asked again for as long as the wait, then the job goes back to the queue.
case_confirm() {
    local mode printer printer_port printer_pid started
    make_job "$work/job.bin" 3
    for mode in status-only:require status-only:auto silent:auto; do
        coproc printer { python3 "$here/answering-printer.py" "${mode%%:*}"; }
        printer_pid=$printer_PID
        read -r printer_port <&"${printer[0]}" || fail "the answering printer named no port"
        started=$SECONDS
        run_backend "moxprint://127.0.0.1:$printer_port/?confirm=${mode#*:}&wait=3&confirm-timeout=1" \
            <"$work/job.bin"
        kill "$printer_pid" 2>/dev/null || true
        wait "$printer_pid" 2>/dev/null || true
        case $mode in
            status-only:require)
                expect_status 1
                expect_text "$work/err" "ERROR: the printer does not confirm printing" ;;
            status-only:auto)
                expect_status 0
                expect_text "$work/err" "it could not confirm, so the job counts as printed once sent" ;;
            silent:auto)
                expect_status 1
                expect_text "$work/err" "INFO: the printer has not answered yet; asking again for up to 3 s"
                expect_text "$work/err" "ERROR: unknown: the printer did not answer"
                [ $((SECONDS - started)) -ge 3 ] || fail "gave up before the 3 s wait" ;;
        esac
    done
}

case_bad_uri() {
    local uri expected
    while IFS='|' read -r uri expected; do
        run_backend "$uri" </dev/null
        expect_status 4
        grep '^ERROR: ' "$work/err" | grep -qF -- "$expected" || fail "no ERROR: line says '$expected'"
    done <<'CASES'
moxprint://127.0.0.1?colour=red|moxprint://127.0.0.1?colour=red: unknown option 'colour'
moxprint://127.0.0.1:99999|moxprint://127.0.0.1:99999: the port must be a number from 1 to 65535
moxprint:/dev/ttyS0?baud=fast|moxprint:/dev/ttyS0?baud=fast: baud=fast is no baud rate
moxprint:/dev/lp0?confirm=require|confirm=require, but a parallel port gives nothing back
CASES
}

# Cancelled half-way, while the printer (out of paper) takes nothing: it ends at once, what
# arrived is the start of the job, and the printer takes the next job.
case_cancel() {
    start_serve --paper-out
    make_job "$work/job.bin" 1000000
    start_backend "moxprint://127.0.0.1:$port?wait=60" <"$work/job.bin"
    wait_for_text "$work/err" "INFO: the printer takes nothing"
    kill -TERM "$backend_pid"
    local started=$SECONDS
    wait "$backend_pid" && fail "a cancelled job exited 0" || true
    [ $((SECONDS - started)) -le 3 ] || fail "took $((SECONDS - started)) s to end after SIGTERM"
    expect_text "$work/err" "INFO: cancelled: nothing more is sent"
    control "paper in"
    printf '\x1b@next job\n' >"$work/next.bin"
    run_backend "moxprint://127.0.0.1:$port?confirm=off" <"$work/next.bin"
    expect_status 0
    wait_for_text "$work/serve.out" "|next job"
    # Of the first connection's bytes (the second's are the last), a start of the job only.
    local first=$(($(stat -c %s "$work/raw.bin") - $(stat -c %s "$work/next.bin")))
    [ "$first" -lt "$(stat -c %s "$work/job.bin")" ] || fail "the whole job went anyway"
    cmp -n "$first" <(head -c "$first" "$work/raw.bin") "$work/job.bin" ||
        fail "what arrived is not the start of the job"
}

"case_${test_case//-/_}"
