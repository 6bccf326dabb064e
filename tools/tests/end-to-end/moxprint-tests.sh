#!/usr/bin/env bash
# End-to-end tests of moxprint against its own virtual printer, over loopback TCP and a
# pseudo-terminal.
#
# Usage: moxprint-tests.sh MOXPRINT CASE
#        (CASE: demo, help, help-examples, option-names, print-net, print-pty, status, states,
#         control-socket, errors, usb-list, idle-clients, trickle-clients, unread-answers,
#         big-command, clients, render, serve-png, confirm, confirm-outcomes, wait, wait-stall,
#         status-json, status-exits, status-watch)
#        moxprint-tests.sh MOXPRINT reference-job EXPECTED_FILE [QR_TEXT]: prints the job in
#        MOX_IMAGE_QR_JOB (paths relative to the current folder) and holds the bytes that arrived
#        to EXPECTED_FILE, the bytes the Windows build's test holds it to as well; with QR_TEXT,
#        zbar must read that QR code in the picture of EXPECTED_FILE
set -euo pipefail

[ -x "$1" ] || { echo "FAIL: $1 is missing; build it first (cmake --build --preset linux)" >&2; exit 1; }
moxprint=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
test_case=$2
source "$here/printer-test-steps.sh"

# expect_printed TEXT: the virtual printer shows TEXT, at the latest after a few seconds.
expect_printed() {
    for _ in $(seq 100); do
        grep -qF -- "$1" "$work/serve.out" && return 0
        sleep 0.05
    done
    expect_text "$work/serve.out" "$1"
}

# start_serve [OPTIONS]: the virtual printer, keeping what it receives in raw.bin (unless
# keep_raw is empty) and run through serve_wrapper; sets port and, with --pty, pty.
source "$here/virtual-printer.sh"
serve_wrapper=()
keep_raw=yes
start_serve() {
    local raw=()
    [ -n "$keep_raw" ] && raw=(--raw "$work/raw.bin")
    start_virtual_printer "${serve_wrapper[@]}" "$moxprint" serve --listen 127.0.0.1:0 \
        "${raw[@]}" "$@"
    pty=$(grep -o 'ready on com:[^ ]*' "$work/serve.out" | sed 's/ready on com://' || true)
}

stop_serve() {
    kill "$serve_pid" 2>/dev/null || true
    wait "$serve_pid" 2>/dev/null || true
    serve_pid=
}

# serve_memory FIELD: VmRSS or VmHWM of the virtual printer, in KiB.
serve_memory() {
    awk -v field="$1:" '$1 == field { print $2 }' "/proc/$serve_pid/status"
}

# expect_status_answered: a new client still gets the printer's status.
expect_status_answered() {
    kill -0 "$serve_pid" 2>/dev/null || fail "serve ended"
    "$moxprint" status --to "net:127.0.0.1:$port" --wait 2000 >"$work/status.out" 2>&1 ||
        fail "status exited $?: $(cat "$work/status.out")"
    expect_text "$work/status.out" "printer        0x12  online"
}

# wait_for_bytes COUNT: until raw.bin holds COUNT bytes.
wait_for_bytes() {
    for _ in $(seq 200); do
        [ "$(stat -c %s "$work/raw.bin" 2>/dev/null || echo 0)" -ge "$1" ] && return 0
        sleep 0.05
    done
    fail "the virtual printer received $(stat -c %s "$work/raw.bin") of $1 bytes"
}

# expect_exit CODE TEXT COMMAND...: COMMAND exits with CODE and says TEXT on standard error
# (TEXT empty: whatever it says).
expect_exit() {
    local code=$1 text=$2 status=0
    shift 2
    "$@" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq "$code" ] || fail "$* exited $status, not $code: $(cat "$work/err")"
    [ -z "$text" ] || expect_text "$work/err" "$text"
}

# A job of set-up, styles and text (over 64 KiB, so that it goes in many pieces), and a cut.
make_job() {
    {
        printf '\x1b@\x1bt\x10\x1ba\x01\x1bE\x01End to end\x1bE\x00\n\x1ba\x00'
        seq 1 1500 | sed 's/^/line /; s/$/ caf\xe9 .............................../'
        printf 'last line\n\x1dV\x01'
    } >"$1"
}

# png_size FILE: the width and height a PNG file's header gives.
png_size() {
    [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$1 is no PNG"
    od -An -tu1 -j16 -N8 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}

# expect_scanned FILE TEXT: zbar reads TEXT (such as QR-Code:DATA) in the picture FILE.
expect_scanned() {
    command -v zbarimg >/dev/null || fail "zbarimg is missing; run scripts/install-dependencies.sh"
    zbarimg -q "$1" >"$work/scanned" 2>/dev/null || fail "zbarimg read nothing in $1"
    expect_text "$work/scanned" "$2"
}

# A job with text, a QR code (GS ( k: 4-dot modules, level M), an EAN-13 and a cut.
make_picture_job() {
    local data=https://example.com/r/0042
    {
        printf '\x1b@\x1ba\x01\x1d!\x11Picture\n\x1d!\x00\x1bE\x01bold\x1bE\x00\n'
        printf '\x1d(k\x04\x001A2\x00\x1d(k\x03\x001C\x04\x1d(k\x03\x001E1'
        printf '\x1d(k%b\x001P0%s\x1d(k\x03\x001Q0' "\\x$(printf %02x $((${#data} + 3)))" "$data"
        printf '\x1dH\x02\x1dkC\x0c590123412345\n\n\x1dV\x00'
    } >"$1"
}

case_demo() {
    # On a terminal in colour, unless NO_COLOR or TERM=dumb says otherwise.
    command -v script >/dev/null || fail "script (bsdutils) is missing"
    (cd "$work" && TERM=xterm script -qec "$moxprint demo" /dev/null) >"$work/out" 2>&1 ||
        fail "demo on a terminal exited $?: $(cat "$work/out")"
    grep -qF $'\x1b[0;1m' "$work/out" || fail "no bold on a terminal: $(head -c 3000 "$work/out")"
    (cd "$work" && NO_COLOR=1 TERM=xterm script -qec "$moxprint demo" /dev/null) \
        >"$work/out" 2>&1 ||
        fail "demo with NO_COLOR exited $?"
    ! grep -qF $'\x1b[' "$work/out" || fail "colour sequences despite NO_COLOR"
    (cd "$work" && TERM=dumb script -qec "$moxprint demo" /dev/null) >"$work/out" 2>&1 ||
        fail "demo with TERM=dumb exited $?"
    ! grep -qF $'\x1b[' "$work/out" || fail "colour sequences on TERM=dumb"

    # The picture goes into the current folder unless --png says where.
    (cd "$work" && "$moxprint" demo) >"$work/out" 2>&1 || fail "demo exited $?: $(cat "$work/out")"
    expect_text "$work/out" "M O X   C A F É"
    expect_text "$work/out" "Crème brûlée"
    expect_text "$work/out" "status byte 0x12: online"
    expect_text "$work/out" "| QR code, 5-dot modules, error correction M"
    expect_text "$work/out" "----------------- partial cut ------------------"
    expect_text "$work/out" "CloseNetServ()"
    expect_text "$work/out" "The picture of the receipt: moxprint-demo.png, 640 x"
    [ "$(png_size "$work/moxprint-demo.png" | cut -d' ' -f1)" -eq 640 ] || fail "the demo picture is not 640 dots wide"
    expect_scanned "$work/moxprint-demo.png" "QR-Code:https://example.com/r/0042"
    "$moxprint" demo --chars-per-line 32 --png "$work/narrow.png" >"$work/out" 2>&1 || fail "demo --png exited $?"
    expect_text "$work/out" "The picture of the receipt: $work/narrow.png, 464 x"
}

case_help() {
    local command
    for command in "" demo print status discover usb-list serve render; do
        # shellcheck disable=SC2086
        "$moxprint" $command --help >"$work/out" 2>&1 || fail "moxprint $command --help exited $?"
        expect_text "$work/out" "Usage: moxprint ${command:-COMMAND}"
    done
    for command in demo print status discover usb-list serve render; do
        "$moxprint" help "$command" >"$work/out" 2>&1 || fail "moxprint help $command exited $?"
        expect_text "$work/out" "Usage: moxprint $command"
    done
    "$moxprint" --version >"$work/out" 2>&1 || fail "moxprint --version exited $?"
    grep -qE '^moxprint [0-9]+\.[0-9]+\.[0-9]+$' "$work/out" ||
        fail "moxprint --version printed: $(cat "$work/out")"
}

# One name for each meaning in every command: --paper MM for the paper, --chars-per-line N for the
# characters of a line; --width, the old name of either, still works for this release.
case_option_names() {
    make_picture_job "$work/job.bin"
    local args expected
    while IFS='|' read -r expected args; do
        # shellcheck disable=SC2086
        "$moxprint" $args >"$work/out" 2>&1 || fail "moxprint $args exited $?: $(cat "$work/out")"
        expect_text "$work/out" "$expected"
    done <<CASES
drawn in $work/58.png, 464 x|render $work/job.bin --paper 58 --png $work/58.png
drawn in $work/old.png, 464 x|render $work/job.bin --width 58 --png $work/old.png
The picture of the receipt: $work/demo-58.png, 464 x|demo --paper 58 --png $work/demo-58.png
The picture of the receipt: $work/demo-32.png, 464 x|demo --chars-per-line 32 --png $work/demo-32.png
The picture of the receipt: $work/demo-old.png, 464 x|demo --width 32 --png $work/demo-old.png
CASES
    expect_exit 2 "--chars-per-line takes 32, 42 or 48 characters, not '58'" \
        "$moxprint" serve --chars-per-line 58
    expect_exit 2 "--paper takes the paper's width in millimetres, 80 or 58, not '48'" \
        "$moxprint" demo --paper 48
    expect_exit 2 "give --chars-per-line or --paper, not both" \
        "$moxprint" serve --chars-per-line 32 --paper 58
    expect_exit 2 "give --paper or --width, not both" \
        "$moxprint" render "$work/job.bin" --paper 58 --width 58
    # Each command's help names the new spelling.
    local command
    for command in serve demo render; do
        "$moxprint" help "$command" >"$work/out" || fail "help $command exited $?"
        expect_text "$work/out" "--paper MM"
        expect_text "$work/out" "its old name, works until the next release"
    done
}

# The examples in help and in the tool's README work as typed in a shell, each with a printer of
# 192.168.1.100 replaced by the virtual printer.
case_help_examples() {
    start_serve
    cp "$here/../fixtures/logo.png" "$work/logo.png"
    local command
    for command in "" print; do
        # shellcheck disable=SC2086
        "$moxprint" $command --help
    done >"$work/help"
    # A fenced sh block's commands, as typed: lines that begin with moxprint, and the lines their
    # backslashes continue them on.
    sed -n '/^```sh$/,/^```$/p' "$here/../../moxprint/README.md" >>"$work/help"
    awk -v dir="$work" '
        /^ *moxprint print --to net:192\.168\.1\.100/ {
            sub(/^ */, ""); example = $0
            while (example ~ /\\$/ && (getline line) > 0) example = example "\n" line
            print example > (dir "/example-" ++count ".sh")
        }
        END { print count + 0 > (dir "/examples") }' "$work/help"
    [ "$(cat "$work/examples")" -ge 4 ] || fail "only $(cat "$work/examples") examples found"
    local example
    for example in "$work"/example-*.sh; do
        sed -i "s|^moxprint |\"\$MOXPRINT\" |; s|net:192\.168\.1\.100|net:127.0.0.1:$port|" "$example"
        # Those that name a file the test does not have are only read: the rest must print.
        if grep -qE -- '--(file|job|image) (receipt|[a-z]+\.(bin|json))' "$example"; then
            (cd "$work" && MOXPRINT=$moxprint bash -n "$example") || fail "$(cat "$example") is no shell command"
            continue
        fi
        (cd "$work" && MOXPRINT=$moxprint bash "$example") >"$work/out" 2>&1 ||
            fail "$(cat "$example") exited $?: $(cat "$work/out")"
    done
    expect_printed "|the second"
    expect_printed "|Coffee"
    ! grep -qF 'Two lines:\n' "$work/serve.out" || fail "a \\n printed as it was typed"
}

case_print_net() {
    start_serve --chars-per-line 48
    make_job "$work/job.bin"
    "$moxprint" print --to "net:127.0.0.1:$port" --file "$work/job.bin" >"$work/out" 2>"$work/err" ||
        fail "print exited $?: $(cat "$work/err")"
    # Not a terminal: no progress bar.
    [ ! -s "$work/err" ] || fail "print wrote to standard error: $(cat "$work/err")"
    wait_for_bytes $(($(stat -c %s "$work/job.bin") + 3))
    # Whether the printer can print (DLE EOT 1), then the job.
    cmp <(printf '\x10\x04\x01'; cat "$work/job.bin") "$work/raw.bin" ||
        fail "the bytes received differ from the job"
    expect_printed "|                   End to end                   |"
    expect_printed "|line 1500 café"
    expect_printed "|----------------- partial cut ------------------|"

    local before
    before=$(stat -c %s "$work/raw.bin")
    "$moxprint" print --to "net:127.0.0.1:$port" --profile "MOX-T80 virtual" --text "Grüße" \
        --codepage 858 --feed 2 --cut full >"$work/out" 2>&1 ||
        fail "print --text exited $?: $(cat "$work/out")"
    wait_for_bytes $((before + 20))
    # DLE EOT 1, reset, code table 19 (code page 858), the text and its line feed, the feed, the
    # cut.
    printf '\x10\x04\x01\x1b@\x1bt\x13Gr\x81\xe1e\n\x1bd\x02\x1dV\x00' | cmp - <(tail -c +$((before + 1)) "$work/raw.bin") ||
        fail "the text job arrived as $(tail -c +$((before + 1)) "$work/raw.bin" | xxd)"
    expect_printed "|Grüße"
    # What was sent, item by item.
    expect_text "$work/out" "moxprint: sent to net:127.0.0.1:$port: 1 line of text, 2 line feeds, full cut"

    # A character printed as '?' is named by its line and column, on a terminal before the line
    # that says the job was sent.
    command -v script >/dev/null || fail "script (bsdutils) is missing"
    printf 'first\nsecond\tcolumn\n' >"$work/tab.txt"
    TERM=dumb script -qec "$moxprint print --to net:127.0.0.1:$port --text-file $work/tab.txt" \
        /dev/null >"$work/out" 2>&1 || fail "print --text-file exited $?: $(cat "$work/out")"
    expect_text "$work/out" "warning: --text-file $work/tab.txt: 1 character printed as '?': U+0009 (tab) at line 2, column 7"
    [ "$(grep -oE 'warning|sent to' "$work/out" | tr '\n' ' ')" = "warning sent to " ] ||
        fail "the warning does not come first: $(cat "$work/out")"
}

case_print_pty() {
    start_serve --pty --paper 58 --marks
    [ -n "$pty" ] || fail "serve --pty named no device"
    make_job "$work/job.bin"
    "$moxprint" print --to "com:$pty:115200:8N1" --file "$work/job.bin" >"$work/out" 2>&1 ||
        fail "print to com:$pty exited $?: $(cat "$work/out")"
    wait_for_bytes $(($(stat -c %s "$work/job.bin") + 3))
    cmp <(printf '\x10\x04\x01'; cat "$work/job.bin") "$work/raw.bin" ||
        fail "the bytes received on the COM port differ"
    expect_printed "|           **End to end**           |"
    expect_printed "|--------- partial cut ----------|"

    "$moxprint" print --to "lpt:$pty" --hex "1B 40 4C 50 54 0A" >"$work/out" 2>&1 ||
        fail "print to lpt:$pty exited $?: $(cat "$work/out")"
    # A parallel port reads nothing back: no status is asked.
    wait_for_bytes $(($(stat -c %s "$work/job.bin") + 9))
    printf '\x1b@LPT\n' | cmp - <(tail -c 6 "$work/raw.bin") || fail "the LPT job differs"
    expect_printed "|LPT"

    # A command declaring more than one may hold, on the pseudo-terminal: received to its end
    # and shown cut off; the port still answers.
    { printf '\x1d8L\x00\x00\x00\x01'; head -c 16777216 /dev/zero; printf '\npty after\n'; } \
        >"$pty" || fail "writing to $pty failed"
    expect_printed "|0 ...; 16 MiB long, only the fir|"
    expect_printed "|pty after"

    # Status requests whose answers nobody reads: the answers are dropped, the port goes on.
    local requests=$'\x10\x04\x01'
    for _ in $(seq 18); do requests=$requests$requests; done
    printf %s "$requests" >"$work/requests.bin"
    timeout 20 cat "$work/requests.bin" >"$pty" ||
        fail "the pseudo-terminal took no more after unread answers"
    printf 'after unread answers\n' >"$pty"
    expect_printed "|after unread answers"
    "$moxprint" status --to "com:$pty" >"$work/out" 2>&1 || fail "status --to com:$pty exited $?"
    expect_text "$work/out" "The printer is online."
}

case_status() {
    start_serve --pty --model "POS-80 test" --firmware 2.05
    local to
    for to in "net:127.0.0.1:$port" "com:$pty"; do
        "$moxprint" status --to "$to" >"$work/out" 2>&1 || fail "status --to $to exited $?"
        expect_text "$work/out" "printer        0x12  online"
        expect_text "$work/out" "paper          0x12  paper present"
        expect_text "$work/out" "ink            0x12  ink present"
        expect_text "$work/out" "paper sensor   0x00  paper present"
        expect_text "$work/out" "drawer         0x00  drawer connector pin 3 low"
        expect_text "$work/out" "automatic      10 00 00 00  online, cover closed, paper present, no error"
        expect_text "$work/out" "type ID        0x02  autocutter"
        expect_text "$work/out" "firmware       2.05"
        expect_text "$work/out" "model          POS-80 test"
        expect_text "$work/out" "The printer is online."
    done
    # A job of status requests only prints no receipt.
    expect_printed "== job 1 from 127.0.0.1:"
    expect_printed "printed nothing: 52 bytes, 15 status requests answered =="
    ! grep -q "^ ____" "$work/serve.out" || fail "a job of status requests printed a receipt"

    # GS a: the automatic status at once, and again after a cut.
    exec 3<>"/dev/tcp/127.0.0.1/$port"
    printf '\x1da\x0f' >&3
    [ "$(timeout 5 head -c 4 <&3 | xxd -p)" = 10000000 ] || fail "no automatic status after GS a"
    printf 'cut\n\x1dV\x00' >&3
    [ "$(timeout 5 head -c 4 <&3 | xxd -p)" = 10000000 ] || fail "no automatic status after a cut"
    exec 3>&-
}

# Each state is answered as a printer in it would, told in words, and the receipt says that a
# real printer would hold the job.
# Each condition the virtual printer starts in: its status, a job held, and the control line on
# standard input that lets it go on. A stopped printer answers the real-time requests (DLE EOT)
# only: the others wait in its buffer with the jobs.
case_states() {
    local state go_on go_on_words
    mkfifo "$work/control"
    exec 3<>"$work/control"
    serve_stdin=$work/control
    local -A exit_of=([paper-out]=8 [cover-open]=9 [offline]=11)
    for state in paper-out cover-open offline; do
        start_serve "--$state" --control -
        local status=0
        "$moxprint" status --to "net:127.0.0.1:$port" --wait 500 >"$work/out" 2>&1 || status=$?
        [ "$status" -eq "${exit_of[$state]}" ] ||
            fail "status of --$state exited $status, not ${exit_of[$state]}: $(cat "$work/out")"
        status=0
        "$moxprint" status --to "net:127.0.0.1:$port" --wait 500 --json >/dev/null 2>&1 || status=$?
        [ "$status" -eq "${exit_of[$state]}" ] ||
            fail "status --json of --$state exited $status, not ${exit_of[$state]}"
        expect_text "$work/out" "printer        0x1A  offline"
        expect_text "$work/out" "paper sensor   --"
        expect_text "$work/out" "automatic      --"
        case $state in
            paper-out)
                go_on="paper in" go_on_words="put paper in"
                expect_text "$work/out" "offline cause  0x32  printing stopped: paper out"
                expect_text "$work/out" "paper          0x7E  paper near end, paper out"
                expect_text "$work/out" "The printer is offline, printing stopped: paper out, paper near end."
                ;;
            cover-open)
                go_on="cover closed" go_on_words="close the cover"
                expect_text "$work/out" "offline cause  0x16  cover open"
                expect_text "$work/out" "The printer is offline, cover open."
                ;;
            offline)
                go_on=online go_on_words="put the printer online"
                expect_text "$work/out" "offline cause  0x12  no cause to be offline"
                expect_text "$work/out" "The printer is offline."
                ;;
        esac
        "$moxprint" print --to "net:127.0.0.1:$port" --text "held" >"$work/out" 2>"$work/err" ||
            fail "print exited $?: $(cat "$work/err")"
        expect_text "$work/err" "moxprint: before the job, the printer reports ${state/-/ }; $go_on_words to print it"
        expect_printed "|- - stopped: ${state/-/ } -"
        grep -qF "|held" "$work/serve.out" && fail "--$state printed the job"
        echo "$go_on" >&3
        expect_printed "|- - went on -"
        expect_printed "|held"
        expect_text "$work/serve.out" $'\nok\n'
        stop_serve
    done
    exec 3>&-
}

# Control lines on a Unix socket: junk and overlong lines are answered and change nothing; the
# changes are made, and the printer still serves.
case_control_socket() {
    command -v node >/dev/null || fail "node is missing; run scripts/install-dependencies.sh"
    local socket=$work/control.sock
    start_serve --control "$socket"
    expect_text "$work/serve.out" "control lines taken on $socket"
    {
        printf 'paper out\n'
        head -c 100000 /dev/zero | tr '\0' x
        printf '\n\x01\x02\xff junk \x1b[2J\n\n  COVER   open \r\n'
    } | node "$here/control-socket.js" "$socket" >"$work/answers" ||
        fail "control-socket.js exited $?"
    [ "$(sed -n 1p "$work/answers")" = ok ] || fail "paper out: $(cat "$work/answers")"
    expect_text "$work/answers" "error: a control line takes at most 256 bytes"
    expect_text "$work/answers" "error: '??? junk ?[2J' is no change; say one of paper out, paper in"
    [ "$(sed -n 4p "$work/answers")" = ok ] || fail "cover open: $(cat "$work/answers")"
    # Paper out counts before the cover.
    expect_exit 8 "" "$moxprint" status --to "net:127.0.0.1:$port" --wait 500
    expect_text "$work/out" "offline cause  0x36  cover open, printing stopped: paper out"
    printf 'paper in\ncover closed\n' | node "$here/control-socket.js" "$socket" >"$work/answers" ||
        fail "control-socket.js exited $?"
    [ "$(cat "$work/answers")" = $'ok\nok' ] || fail "paper in, cover closed: $(cat "$work/answers")"
    expect_status_answered
}

case_errors() {
    start_serve
    expect_exit 1 "cannot open net:127.0.0.1:1: ConnectNetPort returned -3" \
        "$moxprint" print --to net:127.0.0.1:1 --text x --timeout 500
    expect_exit 1 "ConnectNetPort returned -3" \
        "$moxprint" status --to net:127.0.0.1:1 --timeout 500
    # A device that does not open is told of as the system says why.
    mkfifo "$work/fifo"
    mkdir "$work/folder"
    # Held by this shell, as another program would hold it.
    exec 4>"$work/held"
    flock 4
    local to why
    while read -r to why; do
        expect_exit 1 "cannot open $to: " "$moxprint" print --to "$to" --text x
        expect_text "$work/err" "$why"
    done <<DEVICES
lpt:$work/missing the device could not be opened; $work/missing: no such device
com:COM200 the port does not exist, is in use or is refused; /dev/ttyS199: no such device
lpt:$work/fifo $work/fifo: no program reads this FIFO
com:$work/folder $work/folder: a folder, not a device
lpt:$work/held $work/held: in use by another program
DEVICES
    exec 4>&-
    # Root opens everything: the denial is tried as nobody.
    local as_user=()
    [ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    install -m 600 /dev/null "$work/denied"
    chmod 755 "$work"
    if "${as_user[@]}" "$moxprint" --version >/dev/null 2>&1; then
        expect_exit 1 "$work/denied: permission denied: this user may not open it" \
            "${as_user[@]}" "$moxprint" print --to "lpt:$work/denied" --text x
    else
        echo "skipped: the permission case ($moxprint does not run as nobody)"
    fi
    expect_exit 2 "unknown port kind 'serial'; type net:HOST[:PORT]" \
        "$moxprint" print --to serial:COM1 --text x
    expect_exit 2 "--hex: 'G' at 5 is not a hex digit" \
        "$moxprint" print --to "net:127.0.0.1:$port" --hex "1B 4G"
    expect_exit 2 "--hex: '4' at 4 stands alone; write bytes as pairs" \
        "$moxprint" print --to "net:127.0.0.1:$port" --hex "1B 4"
    expect_exit 2 "--codepage 65001: no printer's code table holds that code page" \
        "$moxprint" print --to "net:127.0.0.1:$port" --text x --codepage 65001
    expect_exit 2 "--codepage 1252: not the code page the text is sent in; --codepage takes the profile's code page, 858" \
        "$moxprint" print --to "net:127.0.0.1:$port" --text x --codepage 1252
    expect_exit 2 "--file $work/missing.bin: cannot read the file" \
        "$moxprint" print --to "net:127.0.0.1:$port" --file "$work/missing.bin"
    expect_exit 2 "give the printer with --to PORT" "$moxprint" print --text x
    expect_exit 2 "--barcode: EAN13: the check digit of 400638133393 is 1, not 2" \
        "$moxprint" print --to "net:127.0.0.1:$port" --text x --barcode EAN13:4006381333932
    expect_exit 2 "unknown command 'prnt'" "$moxprint" prnt
    expect_exit 2 "unknown option --colour for moxprint print" "$moxprint" print --colour
    # The address in use is named with its port; the remedy is another port.
    expect_exit 1 "cannot listen on 127.0.0.1:$port (Address already in use); choose another port" \
        "$moxprint" serve --listen "127.0.0.1:$port"
    expect_exit 2 "--kanji takes shift-jis, gb18030 or big5, not 'utf8'" "$moxprint" serve --kanji utf8
    expect_exit 2 "--max-clients takes a whole number from 1 to 100000, not '0'" \
        "$moxprint" serve --max-clients 0
    # Nothing of the failed jobs reached the printer.
    [ ! -s "$work/raw.bin" ] || fail "a failed job sent $(xxd "$work/raw.bin")"
}

case_render() {
    make_picture_job "$work/job.bin"
    "$moxprint" render "$work/job.bin" --png "$work/job.png" >"$work/out" 2>&1 ||
        fail "render --png exited $?: $(cat "$work/out")"
    expect_text "$work/out" "drawn in $work/job.png, 640 x"
    expect_scanned "$work/job.png" "QR-Code:https://example.com/r/0042"
    expect_scanned "$work/job.png" "EAN-13:5901234123457"
    "$moxprint" render --paper 58 --png "$work/narrow.png" "$work/job.bin" >"$work/out" 2>&1 ||
        fail "render --paper 58 exited $?: $(cat "$work/out")"
    [ "$(png_size "$work/narrow.png" | cut -d' ' -f1)" -eq 464 ] || fail "58 mm paper is not 464 dots wide"
    expect_scanned "$work/narrow.png" "QR-Code:https://example.com/r/0042"
    # Without --png, the receipt as text, as serve shows it.
    "$moxprint" render "$work/job.bin" >"$work/out" 2>&1 || fail "render exited $?"
    expect_text "$work/out" "|                 P i c t u r e                  |"
    expect_text "$work/out" "|| QR code, 4-dot modules, error correction M"
    "$moxprint" render "$work/job.bin" --paper 58 >"$work/out" 2>&1 || fail "render exited $?"
    expect_text "$work/out" "|=========== full cut ===========|"

    expect_exit 2 "give the file of the job" "$moxprint" render --png "$work/x.png"
    expect_exit 2 "render $work/missing.bin: cannot read the file" "$moxprint" render "$work/missing.bin"
    expect_exit 2 "--paper takes the paper's width in millimetres, 80 or 58, not '48'; type --paper 80" \
        "$moxprint" render "$work/job.bin" --paper 48
    expect_exit 2 "unexpected argument second.bin" "$moxprint" render "$work/job.bin" second.bin
    expect_exit 1 "cannot write $work/no/such/folder.png" \
        "$moxprint" render "$work/job.bin" --png "$work/no/such/folder.png"
}

case_serve_png() {
    start_serve --png "$work/pictures" --chars-per-line 32
    make_picture_job "$work/job.bin"
    local job
    for job in 1 2; do
        "$moxprint" print --to "net:127.0.0.1:$port" --file "$work/job.bin" >"$work/out" 2>&1 ||
            fail "print exited $?: $(cat "$work/out")"
        expect_printed "== job $job drawn in $work/pictures/job-$job.png, 464 x"
        expect_scanned "$work/pictures/job-$job.png" "QR-Code:https://example.com/r/0042"
    done
    cmp "$work/pictures/job-1.png" "$work/pictures/job-2.png" || fail "the same job drew differently"
    # A job cut off in the middle of an image is drawn as far as it came.
    printf '\x1b@half\n\x1dv0\x00\x48\x00\xff\x00\xff\xff' >"$work/half.bin"
    "$moxprint" print --to "net:127.0.0.1:$port" --file "$work/half.bin" >"$work/out" 2>&1 ||
        fail "print exited $?: $(cat "$work/out")"
    expect_printed "== job 3 drawn in $work/pictures/job-3.png"
    # A job of status requests prints nothing, and draws nothing.
    "$moxprint" status --to "net:127.0.0.1:$port" --wait 500 >"$work/out" 2>&1 ||
        fail "status exited $?: $(cat "$work/out")"
    expect_printed "== job 4 from 127.0.0.1:"
    ! grep -q "== job 4 drawn" "$work/serve.out" || fail "a job of status requests was drawn"
    [ ! -e "$work/pictures/job-4.png" ] || fail "a job of status requests left a picture"
    expect_exit 2 "--png $work/job.bin: cannot make the folder" \
        "$moxprint" serve --listen 127.0.0.1:0 --png "$work/job.bin"
}

# On an emulated bus: a printer of a vendor OpenUsb knows, and a device that is no printer.
case_usb_list() {
    command -v umockdev-run >/dev/null ||
        fail "umockdev-run is missing; run scripts/install-dependencies.sh"
    # umockdev's preload comes before a sanitizer's runtime.
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
        umockdev-run -d "$here/usb-printer.umockdev" -- "$moxprint" usb-list >"$work/out" 2>&1 ||
        fail "usb-list exited $?: $(cat "$work/out")"
    expect_text "$work/out" "0416:5011  /sys/bus/usb/devices/1-1/1-1:1.0         <- OpenUsb takes this one"
    expect_text "$work/out" "0416:5011  /dev/bus/usb/001/002                     <- --to usb:0416:5011"
    expect_text "$work/out" "046D:C52B  /dev/bus/usb/001/003                     <- --to usb:046D:C52B"
    [ "$(grep -c 'OpenUsb takes' "$work/out")" -eq 1 ] || fail "more than one printer marked"
    # Then the printer is asked by its IDs; umockdev plays no printer behind the node, so it
    # cannot be opened, and says so.
    expect_text "$work/out" "Could not be opened:"
    expect_text "$work/out" "  usb:0416:5011                cannot open usb:0416:5011: OpenUsbEx returned -4"
}

# 1,100 connections that send nothing, against a server limited to 1,024 descriptors: a cap of
# clients within the descriptors and an idle time-out keep them from being held, and the server
# goes on taking connections.
case_idle_clients() {
    command -v node >/dev/null || fail "node is missing; run scripts/install-dependencies.sh"
    ulimit -n 4096 || fail "this shell cannot open the test's 1,100 connections"
    keep_raw=
    serve_wrapper=(prlimit --nofile=1024:1024 --)

    # More clients allowed than descriptors: those beyond the descriptors are refused.
    start_serve --max-clients 2000
    expect_printed "at most 992 clients at once, for a limit of 1024 descriptors"
    node "$here/idle-clients.js" "$port" 1100 30000 108 >"$work/clients.out" ||
        fail "idle-clients.js exited $?"
    expect_text "$work/clients.out" "connected 1100 closed-by-server 108 failed 0"
    expect_printed "992 clients are connected (--max-clients)"
    expect_status_answered
    stop_serve

    start_serve --idle-timeout 1
    node "$here/idle-clients.js" "$port" 1100 60000 1100 >"$work/clients.out" ||
        fail "idle-clients.js exited $?"
    # 64 served until they had been idle a second, the rest refused at once.
    expect_text "$work/clients.out" "connected 1100 closed-by-server 1100 failed 0"
    expect_printed "refused 127.0.0.1:"
    expect_printed "64 clients are connected (--max-clients)"
    expect_status_answered
}

# A client that sends status requests and reads none of the answers is closed after the idle
# time, as one that sends nothing: its place goes to the next client.
case_unread_answers() {
    command -v node >/dev/null || fail "node is missing; run scripts/install-dependencies.sh"
    keep_raw=
    start_serve --idle-timeout 1 --max-clients 1
    node "$here/unread-answers.js" "$port" 60000 >"$work/client.out" ||
        fail "unread-answers.js exited $?"
    expect_text "$work/client.out" "closed-by-server yes"
    expect_printed "status requests answered; closed, as the client took no answers =="
    expect_status_answered
}

# Clients that trickle a byte now and then, more slowly than the idle time-out but never
# finishing what they began, hold every place only until the stall time-out; a client that
# sends its job whole then gets in. Half trickle text that never ends its line, half a command
# that never ends.
case_trickle_clients() {
    command -v node >/dev/null || fail "node is missing; run scripts/install-dependencies.sh"
    keep_raw=
    start_serve --max-clients 4 --idle-timeout 60 --stall-timeout 3
    node "$here/trickle-clients.js" "$port" 2 300 20000 41 >"$work/text.out" &
    local text_pid=$!
    node "$here/trickle-clients.js" "$port" 2 300 20000 1d286bffff3150 >"$work/command.out" &
    local command_pid=$!
    # Refused while the tricklers hold every place ...
    # (they show nothing until their jobs end: a second is time enough for them to connect)
    sleep 1
    printf 'refused\n' >"/dev/tcp/127.0.0.1/$port" 2>/dev/null || true
    expect_printed "4 clients are connected (--max-clients)"
    # ... and served once their jobs have stood unfinished for the stall time: a refused job is
    # sent again, as a client would.
    for _ in $(seq 100); do
        "$moxprint" print --to "net:127.0.0.1:$port" --text "well-behaved client" \
            >"$work/print.out" 2>&1 || true
        grep -qF "|well-behaved client" "$work/serve.out" && break
        sleep 0.1
    done
    expect_text "$work/serve.out" "|well-behaved client"
    wait "$text_pid" || fail "trickle-clients.js exited $?"
    wait "$command_pid" || fail "trickle-clients.js exited $?"
    expect_text "$work/text.out" "connected 2 closed-by-server 2"
    expect_text "$work/command.out" "connected 2 closed-by-server 2"
    expect_printed "closed, as the client left its job unfinished (--stall-timeout)"
    expect_printed "|AAAA"
    expect_status_answered
}

# A command declaring 64 MiB of data is passed over as it arrives, not kept.
case_big_command() {
    keep_raw=
    start_serve
    local before after
    before=$(serve_memory VmRSS)
    { printf '\x1d8L\x00\x00\x00\x04'; head -c 67108864 /dev/zero; printf '\nafter\n'; } \
        >"/dev/tcp/127.0.0.1/$port" || fail "sending the job failed"
    expect_printed "<cut off: 1D 38 4C 00 00 00 04 00 ...; 64 MiB lo"
    expect_printed "only the first 4 MiB kept>"
    expect_printed "|after"
    after=$(serve_memory VmHWM)
    echo "serve memory: $before KiB before, at most $after KiB after"
    [ $((after - before)) -lt 24576 ] ||
        fail "serve grew from $before KiB to $after KiB for one command"
    expect_status_answered
}

# Receipts of two third-party libraries, as point-of-sale programs print them: styles, a barcode
# of fixed length, CODE128, QR codes and images come out as what they are.
case_clients() {
    local modules
    modules=${MOX_CLIENT_MODULES:?the clients case needs MOX_CLIENT_MODULES, which ctest sets}
    command -v node >/dev/null || fail "node is missing; run scripts/install-dependencies.sh"
    [ -d "$modules/node-thermal-printer" ] && [ -d "$modules/escpos" ] ||
        fail "the client libraries are not installed in $modules; run scripts/install-dependencies.sh"
    start_serve --marks --png "$work/pictures"
    node "$here/../clients/print-receipt.js" node-thermal-printer "$port" "$modules" \
        >"$work/out" 2>&1 || fail "node-thermal-printer's job failed: $(cat "$work/out")"
    expect_printed "== end of job 1:"
    expect_text "$work/serve.out" "|                  **NTP RECEIPT**                   |"
    expect_text "$work/serve.out" "|_underlined_"
    expect_text "$work/serve.out" "|==inverted=="
    expect_text "$work/serve.out" "|Coffee                                      3.20|"
    expect_text "$work/serve.out" "|| barcode UPC-A, 162 dots high                 ||"
    expect_text "$work/serve.out" "|| 012345678905                                 ||"
    expect_text "$work/serve.out" "|| NTP-128                                      ||"
    expect_text "$work/serve.out" "|| https://example.com/ntp                      ||"
    expect_text "$work/serve.out" "|| raster image 40 x 48 dots                    ||"
    expect_text "$work/serve.out" "|after the image"
    expect_text "$work/serve.out" "|=================== full cut ===================|"

    node "$here/../clients/print-receipt.js" escpos "$port" "$modules" >"$work/out" 2>&1 ||
        fail "escpos's job failed: $(cat "$work/out")"
    expect_printed "== end of job 2:"
    expect_text "$work/serve.out" "ESCPOS RECEIPT"
    expect_text "$work/serve.out" "|| barcode EAN-13, 100 dots high                ||"
    expect_text "$work/serve.out" "|| 4006381333931                                ||"
    expect_text "$work/serve.out" "|| https://example.com/escpos                   ||"
    # Its image comes as two stripes of 24 dots with ESC 3 0 between: one image.
    expect_text "$work/serve.out" "|| bit image 40 x 48 dots                       ||"
    [ "$(grep -c "bit image" "$work/serve.out")" -eq 1 ] || fail "the stripes printed apart"

    # Their pictures: the codes read back (but for node-thermal-printer's QR code, which its
    # image touches, leaving no quiet zone for a reader).
    expect_printed "== job 2 drawn in $work/pictures/job-2.png"
    expect_scanned "$work/pictures/job-1.png" "CODE-128:NTP-128"
    expect_scanned "$work/pictures/job-1.png" "012345678905"
    expect_scanned "$work/pictures/job-2.png" "QR-Code:https://example.com/escpos"
    expect_scanned "$work/pictures/job-2.png" "EAN-13:4006381333931"
}

case_confirm() {
    start_serve --control "$work/control"
    "$moxprint" print --to "net:127.0.0.1:$port" --confirm --text "confirmed" --cut partial \
        >"$work/out" 2>"$work/err" || fail "print --confirm exited $?: $(cat "$work/err")"
    expect_text "$work/out" "moxprint: printed"
    expect_printed "|confirmed"

    control "paper out"
    expect_exit 3 "not printed: paper out" \
        "$moxprint" print --to "net:127.0.0.1:$port" --confirm --wait 0 --text "no paper"
    control "paper in"
    control "cover open"
    expect_exit 3 "not printed: cover open" \
        "$moxprint" print --to "net:127.0.0.1:$port" --confirm --wait 0 --text "cover"
    control "cover closed"
    control "error"
    expect_exit 4 "not printed: unrecoverable error" \
        "$moxprint" print --to "net:127.0.0.1:$port" --confirm --text "broken"
    # Refused before connecting: nothing listens at lpt:/dev/null's other end.
    expect_exit 2 "--confirm reads the printer's answer, which a parallel port (lpt:)" \
        "$moxprint" print --to lpt:/dev/null --confirm --text x
}

# The answers the virtual printer never gives: none, status without the process ID, a hang-up.
case_confirm_outcomes() {
    local mode code text printer_port printer_pid
    for mode in silent status-only hang-up; do
        case $mode in
            silent) code=5 text="unknown: the printer did not answer" ;;
            status-only) code=7 text="the printer does not confirm printing (it answers status but not the process ID)" ;;
            hang-up) code=6 text="unknown: the connection was lost" ;;
        esac
        coproc printer { python3 "$here/answering-printer.py" "$mode"; }
        # Bash forgets the coprocess's ID once it has ended.
        printer_pid=$printer_PID
        read -r printer_port <&"${printer[0]}" || fail "the answering printer named no port"
        expect_exit "$code" "$text" "$moxprint" print --to "net:127.0.0.1:$printer_port" \
            --confirm --wait 0 --timeout 3000 --text "outcome"
        wait "$printer_pid" 2>/dev/null || true
    done
}

# A job whose paper runs out part-way through printing: moxprint says it waits, goes on after
# paper in, confirms, and the printer has every byte of the job once.
case_wait() {
    start_serve --control "$work/control" --speed 50
    {
        seq 1 35 | sed 's/^/wait line /'
        printf '\x1dV\x01'
    } >"$work/job.bin"
    "$moxprint" print --to "net:127.0.0.1:$port" --confirm --wait 60 --file "$work/job.bin" \
        >"$work/out" 2>"$work/err" &
    local print_pid=$! status=0
    expect_printed "|wait line 2 "
    control "paper out"
    wait_for_text "$work/err" "paper out: waiting up to 60 s; put paper in to go on"
    kill -0 "$print_pid" 2>/dev/null || fail "print ended while the paper was out"
    control "paper in"
    wait "$print_pid" || status=$?
    [ "$status" -eq 0 ] || fail "print --wait exited $status: $(cat "$work/err")"
    expect_text "$work/out" "moxprint: printed"
    expect_text "$work/err" "going on"
    [ "$(grep -c "paper out: waiting" "$work/err")" -eq 1 ] ||
        fail "said more than once: $(cat "$work/err")"
    cmp <(job_bytes_received) "$work/job.bin" ||
        fail "the printer did not receive the job's bytes exactly once"
    expect_printed "|wait line 35"
    expect_printed "stopped: paper out"
}

# A job far bigger than what a printer without paper holds: the write stalls, the printer cannot
# answer from behind what it has not read, moxprint waits, and goes on once the paper is in.
case_wait_stall() {
    start_serve --control "$work/control" --paper-out
    seq 1 1000000 | sed 's/^/big line /' >"$work/job.bin"
    # Printing 16 MB takes a while in a sanitizer's build: a time-out to match.
    "$moxprint" print --to "net:127.0.0.1:$port" --confirm --wait 60 --timeout 60000 \
        --file "$work/job.bin" >"$work/out" 2>"$work/err" &
    local print_pid=$! status=0
    wait_for_text "$work/err" "the printer takes nothing and does not answer: waiting up to 60 s"
    control "paper in"
    wait "$print_pid" || status=$?
    [ "$status" -eq 0 ] || fail "print --wait exited $status: $(cat "$work/err")"
    expect_text "$work/err" "the printer takes bytes again; going on"
    expect_text "$work/out" "moxprint: printed"
    cmp <(job_bytes_received) "$work/job.bin" ||
        fail "the printer did not receive the job's bytes exactly once"
}

case_status_json() {
    start_serve --paper-out
    expect_exit 8 "" "$moxprint" status --to "net:127.0.0.1:$port" --json
    python3 - "$work/out" <<'PYTHON' || fail "status --json printed: $(cat "$work/out")"
import json, sys
lines = open(sys.argv[1]).read().splitlines()
assert len(lines) == 1, lines
status = json.loads(lines[0])
assert status["conditions"]["paper_out"] is True, status
assert status["conditions"]["online"] is False, status
assert status["conditions"]["cover_open"] is False, status
assert len(status["conditions"]) == 10, status
assert status["raw"][0] == 0x1A and len(status["raw"]) == 4, status
PYTHON
}

# Each kind of trouble exits with its own status, as text and as JSON; the changes are made in
# turn, each undoing the one before.
case_status_exits() {
    start_serve --control "$work/control"
    local change code
    while read -r code change; do
        [ "$change" = "-" ] || control "$change"
        expect_exit "$code" "" "$moxprint" status --to "net:127.0.0.1:$port" --wait 500
        expect_exit "$code" "" "$moxprint" status --to "net:127.0.0.1:$port" --wait 500 --json
    done <<'CHANGES'
0 -
8 paper out
0 paper in
9 cover open
0 cover closed
11 offline
0 online
10 cutter error
4 error
CHANGES
}

case_status_watch() {
    start_serve --control "$work/control"
    "$moxprint" status --to "net:127.0.0.1:$port" --watch --json >"$work/out" 2>"$work/err" &
    local watch_pid=$! status=0
    wait_for_text "$work/out" '"paper_out":false'
    control "paper out"
    wait_for_text "$work/out" '"paper_out":true'
    kill -INT "$watch_pid"
    wait "$watch_pid" || status=$?
    [ "$status" -eq 0 ] || fail "status --watch ended with $status after Ctrl+C: $(cat "$work/err")"
    grep -qE '^\{"time":"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}"' "$work/out" ||
        fail "no local time: $(cat "$work/out")"
    # GS a 15 first, GS a 0 last.
    [ "$(head -c 3 "$work/raw.bin" | xxd -p)" = 1d610f ] || fail "no GS a 15: $(xxd "$work/raw.bin")"
    [ "$(tail -c 3 "$work/raw.bin" | xxd -p)" = 1d6100 ] || fail "no GS a 0: $(xxd "$work/raw.bin")"
}

case_reference_job() {
    local expected=${1:?the reference job needs EXPECTED_FILE}
    [ -n "${MOX_IMAGE_QR_JOB:-}" ] || fail "MOX_IMAGE_QR_JOB names no job"
    local job
    read -ra job <<<"$MOX_IMAGE_QR_JOB"
    start_serve
    "$moxprint" print --to "net:127.0.0.1:$port" "${job[@]}" >"$work/out" 2>&1 ||
        fail "print exited $?: $(cat "$work/out")"
    expect_printed "end of job 1"
    cmp "$work/raw.bin" "$expected" ||
        fail "the bytes differ from $expected; if meant, keep in tools/tests/fixtures what" \
            "moxprint serve --raw FILE gets of this job"
    if [ $# -ge 2 ]; then
        "$moxprint" render "$expected" --png "$work/reference.png" >"$work/render.out" 2>&1 ||
            fail "render exited $?: $(cat "$work/render.out")"
        expect_scanned "$work/reference.png" "QR-Code:$2"
    fi
}

"case_${test_case//-/_}" "${@:3}"
echo "passed: $test_case"
