# Sourced by the scripts that print to moxprint's virtual printer; they define fail and work.

# start_virtual_printer COMMAND...: runs COMMAND, a moxprint serve listening on port 0 of
# 127.0.0.1, in the background with its output in $work/serve.out; sets serve_pid and port once
# it is ready. Its standard input is serve_stdin if set, else nothing.
start_virtual_printer() {
    # Emptied here, not by the child's redirection: a child slow to start would leave the last
    # server's "ready" line to be read, with its port.
    : >"$work/serve.out"
    "$@" <"${serve_stdin:-/dev/null}" >>"$work/serve.out" 2>&1 &
    serve_pid=$!
    for _ in $(seq 400); do
        grep -q 'ready on net:' "$work/serve.out" 2>/dev/null && break
        kill -0 "$serve_pid" 2>/dev/null || fail "serve stopped"
        sleep 0.05
    done
    port=$(grep -o 'ready on net:127.0.0.1:[0-9]*' "$work/serve.out" | grep -o '[0-9]*$') ||
        fail "serve named no port"
}
