"""moxprint discover end to end, on loopback addresses and pseudo-terminals only.

Several virtual printers on 127.0.0.2 to 127.0.0.9, all on one free port, each answering GS I
as another printer profile; among them a listener that takes connections and never answers, an
address with nothing listening, and a printer that accepts late. Pseudo-terminal printers: the
virtual printer's (answers at any rate), one that answers only at 38400 baud, a silent one, and
one another program holds for itself (TIOCEXCL). Every case reads discover's JSON.

Usage: discover-tests.py MOXPRINT
"""
import fcntl
import json
import os
import select
import socket
import subprocess
import sys
import termios
import threading
import time

MOXPRINT = sys.argv[1]
HOSTS = ["127.0.0.%d" % n for n in range(2, 10)]
failures = []
children = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what, file=sys.stderr)


def free_port():
    """One port free on every address of HOSTS and the two beside them."""
    for _ in range(50):
        probe = socket.socket()
        probe.bind((HOSTS[0], 0))
        port = probe.getsockname()[1]
        probe.close()
        try:
            for host in ["127.0.0.1", *HOSTS, "127.0.0.10"]:
                s = socket.socket()
                s.bind((host, port))
                s.close()
            return port
        except OSError:
            continue
    raise SystemExit("no port is free on every test address")


def serve(*arguments):
    """A virtual printer; returns once it says it is ready, with the lines it printed."""
    child = subprocess.Popen([MOXPRINT, "serve", *arguments], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, text=True)
    children.append(child)
    lines = []
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        line = child.stdout.readline()
        if not line:
            raise SystemExit("serve %s ended: %s" % (" ".join(arguments), "".join(lines)))
        lines.append(line)
        if "ready on net:" in line:
            break
    if "--pty" in arguments:
        lines.append(child.stdout.readline())
    # Its later output is not read: keep the pipe from filling.
    threading.Thread(target=child.stdout.read, daemon=True).start()
    return "".join(lines)


def answers(request, model):
    """What a printer named `model` sends back for the requests in `request`, and what is left."""
    reply = b""
    while True:
        at = min([i for i in (request.find(b"\x10\x04"), request.find(b"\x1dI")) if i >= 0],
                 default=-1)
        if at < 0 or len(request) < at + 3:
            return reply, request[at:] if at >= 0 else b""
        kind, n = request[at:at + 2], request[at + 2]
        request = request[at + 3:]
        if kind == b"\x10\x04":
            reply += b"\x12"
        elif n in (1, 2, 3):
            reply += bytes([{1: 0x41, 2: 0x02, 3: 0x33}[n]])
        elif n in (65, 66, 67, 68):
            text = {65: "2.01", 66: "Netum", 67: model, 68: "S-42"}[n]
            reply += b"_" + text.encode() + b"\0"


def late_printer(listener, delay, model):
    """Takes its first connection `delay` seconds late, then answers as a printer."""
    time.sleep(delay)
    while True:
        try:
            connection, _ = listener.accept()
        except OSError:
            return
        connection.settimeout(10)
        pending = b""
        try:
            while True:
                data = connection.recv(256)
                if not data:
                    break
                reply, pending = answers(pending + data, model)
                connection.sendall(reply)
        except OSError:
            pass
        connection.close()


def silent_listener(listener):
    held = []
    while True:
        try:
            held.append(listener.accept()[0])
        except OSError:
            return


def counting_listener(listener, accepted):
    while True:
        try:
            listener.accept()[0].close()
        except OSError:
            return
        accepted.append(1)


def listen(host, port, backlog=8):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind((host, port))
    s.listen(backlog)
    return s


def pty_printer(rate, model, exclusive=False):
    """A pseudo-terminal whose far end answers only while the line is set to `rate` (None: never
    answers). Returns the device's name, the pair's descriptors and the bytes it receives."""
    master, slave = os.openpty()
    received = bytearray()
    name = os.ttyname(slave)
    if exclusive:
        fcntl.ioctl(slave, termios.TIOCEXCL)

    def run():
        pending = b""
        while True:
            ready, _, _ = select.select([master], [], [], 0.05)
            if not ready:
                continue
            try:
                data = os.read(master, 256)
            except OSError:
                return
            received.extend(data)
            speed = termios.tcgetattr(slave)[4]
            reply, pending = answers(pending + data, model)
            if rate is not None and speed == rate and reply:
                os.write(master, reply)

    threading.Thread(target=run, daemon=True).start()
    return name, (master, slave), received


def discover(*arguments):
    started = time.monotonic()
    run = subprocess.run([MOXPRINT, "discover", "--only-given", *arguments], capture_output=True,
                         text=True, timeout=90)
    return run, time.monotonic() - started


def parsed(run, what):
    try:
        return json.loads(run.stdout)
    except ValueError:
        check(False, "%s: discover --json printed no JSON: %r %r" % (what, run.stdout,
                                                                     run.stderr))
        return {"printers": [], "inUse": [], "notOpened": [], "silent": [], "statusUnknown": []}


def by_address(document, group):
    return {entry["to"]: entry for entry in document[group]}


def case_network():
    port = free_port()
    net = lambda host: "net:%s:%d" % (host, port)
    serve("--listen", "%s:%d" % (HOSTS[0], port), "--profile", "MOX-T80 virtual")
    serve("--listen", "%s:%d" % (HOSTS[1], port), "--profile", "TUP500")
    serve("--listen", "%s:%d" % (HOSTS[2], port), "--profile", "TEP-200M", "--paper-out")
    serve("--listen", "%s:%d" % (HOSTS[3], port), "--model", "Z-9000")
    silent = listen(HOSTS[4], port)
    threading.Thread(target=silent_listener, args=(silent,), daemon=True).start()
    # HOSTS[5]: nothing listens there.
    late = listen(HOSTS[6], port)
    threading.Thread(target=late_printer, args=(late, 0.8, "80-V-UL"), daemon=True).start()
    serve("--listen", "%s:%d" % (HOSTS[7], port), "--profile", "NT-80-V-UL")
    # Just outside the range: never to be tried.
    outside, outside_accepted = [listen(h, port) for h in ("127.0.0.1", "127.0.0.10")], []
    for listener in outside:
        threading.Thread(target=counting_listener, args=(listener, outside_accepted),
                         daemon=True).start()

    timeout_s, wait_s = 1.0, 2.0
    run, took = discover("--net", "127.0.0.2-9", "--port", str(port), "--timeout", "1000",
                         "--wait", "2000", "--parallel", "16", "--json")
    check(run.returncode == 0, "network: exit %d: %s" % (run.returncode, run.stderr))
    document = parsed(run, "network")
    printers = by_address(document, "printers")
    expected = {
        HOSTS[0]: ("MoxPrinter", "MOX-T80 virtual", "MOX-T80 virtual", "online"),
        HOSTS[1]: ("Star Micronics", "TUP500 Series", "TUP500", "online"),
        # A printer stopped for want of paper takes no GS I until it prints again.
        HOSTS[2]: ("", "", "unknown", "paper out"),
        HOSTS[3]: ("MoxPrinter", "Z-9000", "unknown", "online"),
        HOSTS[6]: ("Netum", "80-V-UL", "NT-80-V-UL", "online"),
        HOSTS[7]: ("Netum", "80-V-UL", "NT-80-V-UL", "online"),
    }
    check(set(printers) == {net(h) for h in expected},
          "network: found %s, not %s" % (sorted(printers), sorted(net(h) for h in expected)))
    for host, (maker, model, profile, status) in expected.items():
        found = printers.get(net(host))
        if not found:
            continue
        seen = (found["maker"], found["model"], found["profile"], found["kind"])
        check(seen == (maker, model, profile, "net"),
              "network: %s is %s, not %s" % (host, seen, (maker, model, profile, "net")))
        check(status in found["status"], "network: %s status %r" % (host, found["status"]))
    check(printers.get(net(HOSTS[2]), {}).get("online") is False,
          "network: the printer out of paper is not reported offline")
    check(printers.get(net(HOSTS[6]), {}).get("ids", {}).get("68") == "S-42",
          "network: the late printer's serial number is missing: %s" % printers.get(net(HOSTS[6])))
    check(list(by_address(document, "silent")) == [net(HOSTS[4])],
          "network: silent %s" % document["silent"])
    # Connect, then at most: DLE EOT 1 to 4, three byte IDs and four texts, each within the wait.
    bound = timeout_s + 12 * wait_s
    check(took < bound, "network: took %.1f s, more than %.1f s" % (took, bound))

    text, _ = discover("--net", "127.0.0.2-9", "--port", str(port), "--wait", "2000")
    line = [l for l in text.stdout.splitlines() if net(HOSTS[1]) + " " in l]
    check(line and "Star Micronics" in line[0] and "profile TUP500" in line[0],
          "network: the text output names no TUP500 at %s:\n%s" % (HOSTS[1], text.stdout))
    check("Answered nothing:" in text.stdout and net(HOSTS[4]) in text.stdout,
          "network: the text output lists no silent address:\n%s" % text.stdout)

    check(not outside_accepted, "network: %d connections outside the range" % len(outside_accepted))
    for listener in outside:
        listener.close()

    # Nothing answers on this port anywhere in the block: ends within its time-outs.
    run, took = discover("--net", "127.0.1.0/24", "--port", str(free_port()), "--timeout", "300",
                         "--parallel", "64", "--json")
    check(run.returncode == 12, "empty range: exit %d, not 12: %s" % (run.returncode, run.stderr))
    check(parsed(run, "empty range")["printers"] == [], "empty range: found %s" % run.stdout)
    bound = (254 / 64 + 1) * 0.3 + 1.0
    check(took < bound, "empty range: took %.1f s, more than %.1f s" % (took, bound))

    # Only silent listeners: each costs the connect and one wait, all at once.
    run, took = discover("--net", HOSTS[4], "--port", str(port), "--wait", "400", "--json")
    check(run.returncode == 12, "silent range: exit %d, not 12" % run.returncode)
    check(took < 0.4 + 1.5, "silent range: took %.1f s" % took)
    silent.close()
    late.close()


def case_serial():
    lines = serve("--listen", "127.0.0.1:0", "--pty", "--profile", "TUP500")
    virtual = lines.split("ready on com:")[1].split()[0]
    at_38400, keep1, _ = pty_printer(termios.B38400, "80-V-UL")
    quiet, keep2, _ = pty_printer(None, "never")
    held, keep3, held_received = pty_printer(termios.B9600, "80-V-UL", exclusive=True)
    run, took = discover("--serial", virtual, "--serial", at_38400, "--serial", quiet,
                         "--serial", held, "--lpt", quiet, "--serial", "/dev/no-such-port",
                         "--wait", "300", "--json")
    check(run.returncode == 0, "serial: exit %d: %s" % (run.returncode, run.stderr))
    document = parsed(run, "serial")
    printers = by_address(document, "printers")
    want = {"com:%s:9600" % virtual: ("TUP500", "Star Micronics"),
            "com:%s:38400" % at_38400: ("NT-80-V-UL", "Netum")}
    check(set(printers) == set(want), "serial: found %s, not %s" % (sorted(printers), sorted(want)))
    for to, (profile, maker) in want.items():
        if to in printers:
            check((printers[to]["profile"], printers[to]["maker"], printers[to]["kind"]) ==
                  (profile, maker, "com"), "serial: %s is %s" % (to, printers[to]))
    silent = by_address(document, "silent")
    check(list(silent) == ["com:" + quiet], "serial: silent %s" % document["silent"])
    check("9600 19200 38400 115200" in silent.get("com:" + quiet, {}).get("note", ""),
          "serial: the silent port's note names no rates: %s" % document["silent"])
    check(list(by_address(document, "inUse")) == ["com:" + held],
          "serial: in use %s" % document["inUse"])
    check(list(by_address(document, "statusUnknown")) == ["lpt:" + quiet],
          "serial: status unknown %s" % document["statusUnknown"])
    check(list(by_address(document, "notOpened")) == ["com:/dev/no-such-port"],
          "serial: not opened %s" % document["notOpened"])
    check(not held_received, "serial: the port in use received %r" % bytes(held_received))
    # Four rates of the silent port and its parallel look, each one wait, and the rest quick.
    check(took < 5 * 0.3 + 3.0, "serial: took %.1f s" % took)
    for master, slave in (keep1, keep2, keep3):
        os.close(master)
        os.close(slave)


def main():
    try:
        case_network()
        case_serial()
    finally:
        for child in children:
            child.kill()
            child.wait()
    if failures:
        sys.exit(1)
    print("discover: every case passed")


main()
