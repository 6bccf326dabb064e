"""A CUPS scheduler of the test's own, and moxprint's virtual printer, for the backend's tests and
its benchmark.

PrivateCups runs Debian's cupsd in the foreground with every folder it writes (configuration,
spool, cache, state, logs, its socket) under one temporary folder, and a ServerBin of its own whose
backends are links to the system's plus the ones under test, copied in. It listens only on a Unix
socket there, so the machine's scheduler, /etc/cups, /run/cups and /var/spool/cups are never used;
the clients reach it through CUPS_SERVER. The scheduler is stopped, and the folder removed, however
the block that used it ends.
"""

import os
import re
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import urllib.parse

SYSTEM_SERVER_BIN = "/usr/lib/cups"
SCHEDULER_START_SECONDS = 30


IPP_REQUEST_START = """{
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
"""
# ipptool's repeat: 9 is completed; other ends stop it too, and the caller reads which it was.
IPP_WAIT_FOR_COMPLETION = """  OPERATION Get-Job-Attributes
  ATTR integer job-id $job_id
  ATTR keyword requested-attributes job-state
  EXPECT job-state WITH-VALUE >6 REPEAT-NO-MATCH REPEAT-LIMIT 300000
  DELAY "0,0.002"
"""


class HarnessError(Exception):
    pass


def wait_until(condition, timeout, what, interval=0.05):
    """Polls condition until it returns something true, and returns that; raises after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise HarnessError("timed out after %g s waiting for %s" % (timeout, what))
        time.sleep(interval)


def read_bytes(path):
    with open(path, "rb") as file:
        return file.read()


def free_loopback_port():
    """A loopback port nothing listens on right now."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def stop_process(process, grace=10):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def _cupsd_conf(root, socket_path, error_policy, retry_interval):
    return f"""LogLevel debug
MaxLogSize 0
Listen {socket_path}
Browsing No
WebInterface No
DefaultAuthType None
DefaultShared No
ErrorPolicy {error_policy}
JobRetryInterval {retry_interval}
JobRetryLimit 100
PreserveJobHistory Yes
PreserveJobFiles No
MaxJobs 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
"""


def _cups_files_conf(root):
    # As root, cupsd runs a backend that others may not execute as root, and the rest as lp; not
    # as root, everything runs as the one who started it.
    if os.geteuid() == 0:
        accounts = "User lp\nGroup lp\nSystemGroup root\n"
    else:
        import grp

        accounts = "SystemGroup %s\n" % grp.getgrgid(os.getegid()).gr_name
    return f"""ServerRoot {root}/etc
RequestRoot {root}/spool
CacheDir {root}/cache
StateDir {root}/state
TempDir {root}/tmp
ErrorLog {root}/log/error_log
AccessLog {root}/log/access_log
PageLog {root}/log/page_log
ServerBin {root}/bin
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
Printcap {root}/printcap
FileDevice No
{accounts}"""


class PrivateCups:
    """cupsd -f on a private socket; backends maps a URI scheme to the program that serves it.

    mode is the copied backend's file mode: 0o755, as installed, runs it as lp when cupsd runs as
    root; 0o744 would run it as root."""

    def __init__(self, backends=None, mode=0o755, error_policy="retry-job", retry_interval=2):
        self.backends = dict(backends or {})
        self.mode = mode
        self.error_policy = error_policy
        self.retry_interval = retry_interval
        self.root = None
        self.process = None

    # ---- life ----

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix="mox-cups-")
        try:
            self._start()
        except BaseException:
            self._stop()
            raise
        return self

    def __exit__(self, *exception):
        self._stop()
        return False

    def _start(self):
        root = self.root
        # The spool and the backends run as User below it: others may pass through.
        os.chmod(root, 0o755)
        for folder in ("etc/ppd", "etc/ssl", "spool", "cache", "state", "tmp", "log", "sbin",
                       "bin/backend"):
            os.makedirs(os.path.join(root, folder), exist_ok=True)
        for name in os.listdir(SYSTEM_SERVER_BIN):
            if name != "backend":
                os.symlink(os.path.join(SYSTEM_SERVER_BIN, name), os.path.join(root, "bin", name))
        system_backends = os.path.join(SYSTEM_SERVER_BIN, "backend")
        for name in os.listdir(system_backends):
            if name not in self.backends:
                os.symlink(os.path.join(system_backends, name), self.backend_path(name))
        for scheme, program in self.backends.items():
            shutil.copyfile(program, self.backend_path(scheme))
            os.chmod(self.backend_path(scheme), self.mode)
        self.socket_path = os.path.join(root, "cups.sock")
        self.cupsd_conf = os.path.join(root, "etc", "cupsd.conf")
        self.cups_files_conf = os.path.join(root, "etc", "cups-files.conf")
        with open(self.cupsd_conf, "w") as conf:
            conf.write(_cupsd_conf(root, self.socket_path, self.error_policy, self.retry_interval))
        with open(self.cups_files_conf, "w") as conf:
            conf.write(_cups_files_conf(root))
        # cupsd and lpadmin live in sbin, which a user's PATH may lack.
        search = os.pathsep.join([os.environ.get("MOX_CUPS_SBIN", "/usr/sbin"),
                                  os.environ.get("PATH", "/usr/bin")])
        self.environment = dict(os.environ, CUPS_SERVER=self.socket_path, LC_ALL="C", LANG="C",
                                PATH=search)
        for unrelated in ("CUPS_SERVERROOT", "CUPS_DATADIR", "CUPS_SERVERBIN", "CUPS_USER"):
            self.environment.pop(unrelated, None)
        # A copy of cupsd: the AppArmor profile Debian ships for /usr/sbin/cupsd, where it is
        # enforced, would keep the scheduler from a backend outside /usr/lib/cups.
        cupsd = os.path.join(root, "sbin", "cupsd")
        shutil.copy(shutil.which("cupsd", path=search) or "/usr/sbin/cupsd", cupsd)
        with open(os.path.join(root, "log", "cupsd.out"), "wb") as output:
            self.process = subprocess.Popen(
                [cupsd, "-f", "-c", self.cupsd_conf, "-s", self.cups_files_conf],
                stdout=output, stderr=subprocess.STDOUT, env=self.environment,
                start_new_session=True)

        def answering():
            if self.process.poll() is not None:
                raise HarnessError("cupsd exited %d:\n%s" % (self.process.returncode, self.log()))
            return os.path.exists(self.socket_path) and self.run_client(
                ["lpstat", "-r"], check=False).returncode == 0

        wait_until(answering, SCHEDULER_START_SECONDS, "cupsd to answer")

    def _stop(self):
        if self.process is not None:
            stop_process(self.process)
            self.process = None
        if self.root is not None:
            if os.environ.get("MOX_KEEP_CUPS"):
                print("private CUPS kept in", self.root)
            else:
                shutil.rmtree(self.root, ignore_errors=True)

    def backend_path(self, scheme):
        return os.path.join(self.root, "bin", "backend", scheme)

    def log(self):
        path = os.path.join(self.root, "log", "error_log")
        return read_bytes(path).decode(errors="replace") if os.path.exists(path) else ""

    def job_log(self, job_id):
        """The scheduler's log lines about one job."""
        mark = "[Job %d] " % job_id
        return [line for line in self.log().splitlines() if mark in line]

    # ---- clients ----

    def run_client(self, command, check=True, input=None, timeout=120):
        completed = subprocess.run(command, capture_output=True, env=self.environment, input=input,
                                   timeout=timeout)
        if check and completed.returncode != 0:
            raise HarnessError("%s exited %d: %s%s" % (
                " ".join(command), completed.returncode, completed.stdout.decode(errors="replace"),
                completed.stderr.decode(errors="replace")))
        return completed

    def text(self, command):
        return self.run_client(command).stdout.decode(errors="replace")

    def add_queue(self, name, uri, *options):
        """A raw queue: lpadmin -m raw still makes one in CUPS 2.4, with a warning that raw queues
        are deprecated."""
        self.run_client(["lpadmin", "-p", name, "-E", "-v", uri, "-m", "raw"] +
                     [word for option in options for word in ("-o", option)])

    def submit(self, queue, data=None, user=None, write=None):
        """Submits one raw job and returns its job ID: data, or what write(stream) writes into lp's
        standard input, which takes any size without holding it."""
        command = ["lp", "-d", queue, "-o", "raw"] + (["-U", user] if user else [])
        if write is None:
            output = self.run_client(command, input=data).stdout
        else:
            lp = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, env=self.environment)
            try:
                write(lp.stdin)
                output, errors = lp.communicate(timeout=600)
            finally:
                stop_process(lp)
            if lp.returncode != 0:
                raise HarnessError("lp exited %d: %s" % (lp.returncode, errors.decode(errors="replace")))
        found = re.search(rb"request id is \S+-(\d+)", output)
        if not found:
            raise HarnessError("lp said: %r" % output)
        return int(found.group(1))

    def _ipp_uri(self, resource):
        return "ipp://%s%s" % (urllib.parse.quote(self.socket_path, safe=""), resource)

    def _ipptool(self, resource, name, test, *options):
        path = os.path.join(self.root, "tmp", name + ".test")
        with open(path, "w") as file:
            file.write(IPP_REQUEST_START + test + "}\n")
        command = ["ipptool"] + list(options)
        return self.text(command + [self._ipp_uri(resource), path])

    def _ipp(self, resource, operation, which, display):
        test = "  OPERATION %s\n%s  ATTR keyword requested-attributes %s\n%s" % (
            operation, which, ",".join(display),
            "".join("  DISPLAY %s\n" % name for name in display))
        lines = self._ipptool(resource, operation, test, "-c").splitlines()
        header = lines[0].split(",")
        return [dict(zip(header, line.split(",", len(header) - 1))) for line in lines[1:]]

    def wait_for_completion(self, queue, job_id):
        """Returns once the job is completed (for at most 10 minutes): one ipptool run asks every
        2 ms, so that a timing holds no process start per question."""
        self._ipptool("/printers/" + queue, "wait-for-completion", IPP_WAIT_FOR_COMPLETION, "-q",
                      "-d", "job_id=%d" % job_id)
        state = self.job_state(queue, job_id)
        if state != "completed":
            raise HarnessError("job %d ended %s\n%s" % (job_id, state, self.log_tail()))

    def jobs(self, queue):
        """Every job of the queue, finished or not, as dictionaries of job-id, job-state,
        job-originating-user-name and job-state-reasons, oldest first."""
        found = self._ipp("/printers/" + queue, "Get-Jobs", "  ATTR keyword which-jobs all\n",
                          ["job-id", "job-state", "job-originating-user-name",
                           "job-state-reasons"])
        return sorted(found, key=lambda job: int(job["job-id"]))

    def job_state(self, queue, job_id):
        for job in self.jobs(queue):
            if int(job["job-id"]) == job_id:
                return job["job-state"]
        raise HarnessError("no job %d on %s" % (job_id, queue))

    def printer_reasons(self, queue):
        found = self._ipp("/printers/" + queue, "Get-Printer-Attributes", "",
                          ["printer-state", "printer-state-reasons"])
        return found[0]

    def wait_for_jobs(self, queue, job_ids, states=("completed",), timeout=120):
        """Waits until every job is in one of states; raises, naming the states, when one ends
        in another or time runs out."""
        finished = ("completed", "canceled", "aborted")

        def settled():
            by_id = {int(job["job-id"]): job["job-state"] for job in self.jobs(queue)}
            wrong = {i: by_id[i] for i in job_ids if by_id[i] in finished and by_id[i] not in states}
            if wrong:
                raise HarnessError("jobs ended %s, not %s:\n%s" % (wrong, states, self.log_tail()))
            return all(by_id[i] in states for i in job_ids)

        try:
            wait_until(settled, timeout, "jobs %s to be %s" % (job_ids, "/".join(states)), 0.1)
        except HarnessError as error:
            raise HarnessError("%s\n%s" % (error, self.log_tail())) from None

    def log_tail(self, lines=60):
        return "\n".join(self.log().splitlines()[-lines:])


class VirtualPrinter:
    """moxprint serve on a loopback port (free, or the one given), keeping every byte it receives
    in a file, with its control socket; pty also makes its pseudo-terminal."""

    def __init__(self, moxprint, folder, *options, port=0, pty=False, raw=None):
        self.folder = folder
        self.raw = raw or os.path.join(folder, "received.bin")
        self.control_path = os.path.join(folder, "printer.sock")
        self.log_path = os.path.join(folder, "serve.log")
        command = [moxprint, "serve", "--listen", "127.0.0.1:%d" % port, "--raw", self.raw,
                   "--control", self.control_path] + list(options)
        if pty:
            command.append("--pty")
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT,
                                            stdin=subprocess.DEVNULL)
        try:
            self.port = int(wait_until(lambda: self._announced(rb"ready on net:127\.0\.0\.1:(\d+)"),
                                       30, "moxprint serve to listen"))
            self.device = pty and wait_until(lambda: self._announced(rb"ready on com:(\S+)"), 30,
                                             "moxprint serve's pseudo-terminal").decode()
            wait_until(lambda: os.path.exists(self.control_path), 30, "the control socket")
        except BaseException:
            self.stop()
            raise

    def _announced(self, pattern):
        if self.process.poll() is not None:
            raise HarnessError("moxprint serve exited %d:\n%s" % (self.process.returncode,
                                                                  self.log()))
        found = re.search(pattern, read_bytes(self.log_path))
        return found and found.group(1)

    def log(self):
        return read_bytes(self.log_path).decode(errors="replace")

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.stop()
        return False

    def stop(self):
        stop_process(self.process)

    def control(self, line):
        with socket.socket(socket.AF_UNIX) as connection:
            connection.settimeout(10)
            connection.connect(self.control_path)
            connection.sendall(line.encode() + b"\n")
            answer = connection.makefile("rb").readline().strip()
        if answer != b"ok":
            raise HarnessError("control line %r answered %r" % (line, answer))

    def received(self):
        return read_bytes(self.raw) if os.path.exists(self.raw) else b""

    def received_size(self):
        return os.path.getsize(self.raw) if os.path.exists(self.raw) else 0


class CountingSink:
    """A listener that takes any number of connections, one at a time, and keeps for each only
    the count of bytes it brought and the times of its first byte and its end: the plainest far
    end to time a transfer against."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(8)
        self.port = self.listener.getsockname()[1]
        self.connections = []
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            with connection:
                count, first = 0, None
                while chunk := connection.recv(1 << 20):
                    first = first or time.monotonic()
                    count += len(chunk)
                with self.lock:
                    self.connections.append((count, first, time.monotonic()))

    def counts(self):
        with self.lock:
            return list(self.connections)

    def close(self):
        try:
            self.listener.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.listener.close()


def peak_resident_kib(pid):
    """VmHWM of a live process, in KiB, or None once it is gone."""
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError):
        return None
    return None


def processes_running(executable):
    """The IDs of processes whose program is executable."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.readlink("/proc/%s/exe" % entry) == executable:
                    found.append(int(entry))
            except OSError:
                pass
    return found

