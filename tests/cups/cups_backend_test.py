"""The CUPS backend, installed into a private CUPS scheduler and printing to moxprint's virtual
printer: what the queue shows and what the printer receives.

Run one case: MOX_CUPS_BACKEND=... MOX_MOXPRINT=... python3 cups_backend_test.py ArrivalTest
(tests/CMakeLists.txt sets both). MOX_KEEP_CUPS=1 keeps the scheduler's folder and logs.
"""

import hashlib
import os
import re
import shutil
import subprocess
import tempfile
import threading
import sys
import time
import unittest

sys.dont_write_bytecode = True  # the modules beside this one leave no bytecode in the source tree
from jobs import raster_block, text_job  # noqa: E402
from private_cups import (HarnessError, PrivateCups, VirtualPrinter,  # noqa: E402
                          free_loopback_port, peak_resident_kib, processes_running, wait_until)

BACKEND = os.environ.get("MOX_CUPS_BACKEND", "")
MOXPRINT = os.environ.get("MOX_MOXPRINT", "")
SCHEME = "moxprint"

# What the backend may send the printer besides the job: status requests and the process ID
# request of its confirmation. Anything else among the job's bytes is a fault.
REQUESTS = [
    re.compile(rb"\x10\x04[\x01-\x04]", re.S),   # DLE EOT n
    re.compile(rb"\x1d\x28\x48\x06\x00\x30\x30....", re.S),  # GS ( H, process ID
    re.compile(rb"\x1d[\x61\x72\x49].", re.S),   # GS a n, GS r n, GS I n
]


def split_requests(received, jobs):
    """Matches received against the jobs' bytes in order, each exactly once, allowing only
    REQUESTS between any two bytes; returns the requests found, or raises AssertionError saying
    where the stream went wrong."""
    expected = b"".join(jobs)
    requests = []
    position = job_position = 0
    while position < len(received):
        for pattern in REQUESTS:
            found = pattern.match(received, position)
            if found:
                requests.append(found.group(0))
                position = found.end()
                break
        else:
            if job_position < len(expected) and received[position] == expected[job_position]:
                position += 1
                job_position += 1
                continue
            raise AssertionError(
                "byte %d received (%r...) is neither the job's byte %d (%r...) nor a request" % (
                    position, received[position:position + 16], job_position,
                    expected[job_position:job_position + 16]))
    if job_position != len(expected):
        raise AssertionError("the printer received %d of the jobs' %d bytes; next expected %r" % (
            job_position, len(expected), expected[job_position:job_position + 32]))
    return requests


def queue_uri(port, **options):
    query = "&".join("%s=%s" % item for item in options.items())
    # lpadmin refuses a query straight after the port: it takes one after a path.
    return "%s://127.0.0.1:%d%s" % (SCHEME, port, "/?" + query if query else "")


class BackendCase(unittest.TestCase):
    """A private CUPS with the backend under test, and a folder for the case's printer."""

    def setUp(self):
        if not BACKEND or not MOXPRINT:
            self.fail("MOX_CUPS_BACKEND and MOX_MOXPRINT must name the backend and moxprint")
        self.folder = tempfile.mkdtemp(prefix="mox-cups-case-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.cups = PrivateCups({SCHEME: BACKEND})
        self.cups.__enter__()
        self.addCleanup(self.cups.__exit__, None, None, None)

    def printer(self, *options, **settings):
        """A virtual printer of the case's own, in a folder of its own, stopped at the end."""
        folder = tempfile.mkdtemp(dir=self.folder)
        printer = VirtualPrinter(MOXPRINT, folder, *options, **settings)
        self.addCleanup(printer.stop)
        return printer

    def assert_printed_once(self, printer, jobs):
        """Waits for every job's bytes to reach the printer, then holds the stream to them."""
        size = sum(len(job) for job in jobs)
        wait_until(lambda: printer.received_size() >= size, 30, "%d bytes at the printer" % size)
        time.sleep(0.3)  # a second copy, or stray bytes, would show by now
        return split_requests(printer.received(), jobs)


class ArrivalTest(BackendCase):
    """A job reaches the printer byte for byte and the queue records it completed, whatever
    the confirmation asked."""

    def test_job_arrives_whole_and_completes(self):
        binary = bytes(range(256)) * 64 + b"\x1b@binary\n\x1dV\x01"
        cases = [
            # confirm, the job, whether only the job may arrive
            ("off", binary, True),
            ("off", text_job("off"), True),
            ("auto", text_job("auto"), False),
            ("require", text_job("require"), False),
        ]
        for number, (confirm, job, only_the_job) in enumerate(cases):
            with self.subTest(confirm=confirm, size=len(job)):
                printer = self.printer()
                queue = "arrival%d" % number
                self.cups.add_queue(queue, queue_uri(printer.port, confirm=confirm))
                job_id = self.cups.submit(queue, job)
                self.cups.wait_for_jobs(queue, [job_id])
                requests = self.assert_printed_once(printer, [job])
                if only_the_job:
                    self.assertEqual(requests, [])
                    self.assertEqual(printer.received(), job)
                printer.stop()


class PaperOutTest(BackendCase):
    """The paper runs out in the middle of a job: the queue says so and the job waits; with
    paper in again it completes, each byte printed once."""

    def test_paper_out_mid_job_waits_and_goes_on(self):
        cases = [
            # how the paper runs out: the roll's end (the next roll, as long, holds the rest of
            # the job's 500 mm), or the control line once printing began
            ("roll ends", ["--paper-length", "400", "--speed", "200"], False),
            ("paper out line", ["--speed", "100"], True),
        ]
        for number, (name, options, send_paper_out) in enumerate(cases):
            with self.subTest(name):
                printer = self.printer(*options)
                queue = "paper%d" % number
                self.cups.add_queue(queue, queue_uri(printer.port, confirm="require", wait=120))
                job = text_job("paper%d" % number, lines=120)
                job_id = self.cups.submit(queue, job)
                if send_paper_out:
                    wait_until(lambda: printer.received_size() > 0, 30, "the job to start")
                    printer.control("paper out")
                reasons = wait_until(
                    lambda: "media-empty" in self.cups.printer_reasons(queue)["printer-state-reasons"]
                    and self.cups.printer_reasons(queue)["printer-state-reasons"], 30,
                    "the queue to report the paper out")
                # lpstat takes -l for the options after it.
                shown = self.cups.text(["lpstat", "-l", "-p", queue])
                print("--- lpstat -l -p %s while out of paper (%s):\n%s" % (queue, reasons, shown))
                self.assertRegex(shown, r"Alerts:.*\bmedia-empty")
                time.sleep(3)  # longer than the retry interval: nothing may finish or restart
                self.assertEqual(self.cups.job_state(queue, job_id), "processing")
                self.assertLess(printer.received_size(), len(job) + 64 * 1024)
                printer.control("paper in")
                self.cups.wait_for_jobs(queue, [job_id], timeout=120)
                self.assert_printed_once(printer, [job])
                self.assertNotIn("media-empty",
                                 self.cups.printer_reasons(queue)["printer-state-reasons"])
                history = self.cups.text(["lpstat", "-W", "completed", "-o", queue])
                print("--- lpstat -W completed -o %s after paper in:\n%s" % (queue, history))
                self.assertIn("%s-%d" % (queue, job_id), history)
                printer.stop()


class SlowPrinterTest(BackendCase):
    """A printer that takes longer to print what it holds than the confirmation waits by default
    (its whole buffer, at 25 mm/s): with confirm-timeout longer than that, the backend waits
    while it prints, and the job is completed once, not failed and sent again."""

    def test_slow_printer_prints_the_job_once(self):
        printer = self.printer("--speed", "25")
        self.cups.add_queue("slow", queue_uri(printer.port, confirm="require",
                                              **{"confirm-timeout": 40}))
        job = text_job("slow", lines=80)  # about 340 mm: 14 s of printing
        start = time.monotonic()
        job_id = self.cups.submit("slow", job)
        self.cups.wait_for_jobs("slow", [job_id], timeout=120)
        self.assertGreater(time.monotonic() - start, 10)
        self.assert_printed_once(printer, [job])
        self.assertFalse([line for line in self.cups.job_log(job_id)
                          if "Backend returned status" in line])


class RefusedConnectionTest(BackendCase):
    """Nothing listens at the printer's address: the backend fails the job and the queue's error
    policy decides what happens to it."""

    def test_queue_policy_decides(self):
        cases = [
            # policy, the job's states after a failed try, then once the printer is up; printed?
            ("retry-job", ("pending", "processing"), "completed", True),
            ("abort-job", ("aborted",), "aborted", False),
            ("stop-printer", ("pending", "processing"), "completed", True),
        ]
        for number, (policy, after_failure, once_up, printed) in enumerate(cases):
            with self.subTest(policy):
                port = free_loopback_port()
                queue = "refused%d" % number
                # The backend tries to connect for connect seconds before it gives up.
                self.cups.add_queue(queue, queue_uri(port, confirm="auto", connect=2),
                                    "printer-error-policy=" + policy)
                job = text_job("refused-" + policy)
                job_id = self.cups.submit(queue, job)
                # At least one attempt has failed: the backend ran and gave up.
                wait_until(lambda: any("Backend returned status" in line
                                       for line in self.cups.job_log(job_id)), 90,
                           "the backend to fail")
                failures = [line for line in self.cups.job_log(job_id)
                            if "Backend returned status" in line]
                self.assertTrue(all("status 1 (failed)" in line for line in failures), failures)
                wait_until(lambda: self.cups.job_state(queue, job_id) in after_failure, 10,
                           "the job to be %s" % " or ".join(after_failure))
                if policy == "stop-printer":
                    wait_until(lambda: self.cups.printer_reasons(queue)["printer-state"]
                               == "stopped", 30, "the queue to stop")
                printer = self.printer(port=port)
                if policy == "stop-printer":
                    self.cups.run_client(["cupsenable", queue])
                if printed:
                    self.cups.wait_for_jobs(queue, [job_id], timeout=60)
                    self.assert_printed_once(printer, [job])
                else:
                    time.sleep(2 * self.cups.retry_interval + 1)
                    self.assertEqual(self.cups.job_state(queue, job_id), once_up)
                    self.assertEqual(printer.received(), b"")
                printer.stop()


class ManyUsersTest(BackendCase):
    """Ten jobs from five users submitted at once arrive whole, once each, in the order the
    scheduler numbered them. The queue is held while they come in: a job whose bytes arrive
    later than a younger one's would otherwise rightly print after it."""

    def test_ten_jobs_in_submission_order(self):
        printer = self.printer("--speed", "400")
        self.cups.add_queue("shared", queue_uri(printer.port, confirm="auto"))
        self.cups.run_client(["cupsdisable", "shared"])
        jobs = {}
        lock = threading.Lock()
        start = threading.Barrier(10)

        def submit(number):
            job = text_job("user%d-job%02d" % (number % 5 + 1, number), lines=30)
            start.wait()
            job_id = self.cups.submit("shared", job, user="user%d" % (number % 5 + 1))
            with lock:
                jobs[job_id] = (job, "user%d" % (number % 5 + 1))

        threads = [threading.Thread(target=submit, args=(n,)) for n in range(10)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(len(jobs), 10)
        self.assertEqual(printer.received(), b"")
        self.cups.run_client(["cupsenable", "shared"])
        order = sorted(jobs)
        self.cups.wait_for_jobs("shared", order, timeout=120)
        self.assert_printed_once(printer, [jobs[job_id][0] for job_id in order])
        owners = {int(job["job-id"]): job["job-originating-user-name"]
                  for job in self.cups.jobs("shared")}
        self.assertEqual(owners, {job_id: jobs[job_id][1] for job_id in order})


class DiscoveryTest(BackendCase):
    """The scheduler's device list (lpinfo -v, through cups-deviced running the backend with no
    arguments as the spooler's user) holds what the backend offers when run directly, and each
    device it names exists. The backend offers the ports a receipt printer sits on (ttyUSB,
    ttyACM, ttyS with a UART, lp): a pseudo-terminal such as moxprint serve --pty makes is none
    of them, so the virtual printer's pty is not looked for."""

    def test_lpinfo_lists_what_the_backend_offers(self):
        direct = subprocess.run([BACKEND], capture_output=True, timeout=60)
        self.assertEqual(direct.returncode, 0, direct.stderr)
        offered = [line.split(" ")[:2] for line in direct.stdout.decode().splitlines()]
        self.assertIn(["network", SCHEME], offered)
        listed = self.cups.text(["lpinfo", "--include-schemes", SCHEME, "-v"])
        self.assertEqual([line.split(" ")[:2] for line in listed.splitlines()], offered,
                         "lpinfo -v said:\n" + listed)
        for kind, uri in offered:
            if uri.startswith(SCHEME + ":/dev/"):
                self.assertTrue(os.path.exists(uri[len(SCHEME) + 1:].split("?")[0]), uri)


class LargeJobTest(BackendCase):
    """A 256 MiB job streams through the backend in flat memory and reaches the printer whole."""

    SIZE = 256 << 20
    PEAK_LIMIT_KIB = 32 << 10

    def test_large_job_memory_stays_flat(self):
        # The printer's copy goes through a FIFO into a digest: nothing of it is stored.
        fifo = os.path.join(self.folder, "received.fifo")
        os.mkfifo(fifo)
        digest = hashlib.sha256()
        received = [0]

        def read_fifo():
            with open(fifo, "rb") as stream:
                while chunk := stream.read(1 << 20):
                    digest.update(chunk)
                    received[0] += len(chunk)

        reader = threading.Thread(target=read_fifo, daemon=True)
        reader.start()
        printer = self.printer(raw=fifo)
        self.cups.add_queue("large", queue_uri(printer.port, confirm="off"))

        block = raster_block(1 << 20)
        expected = hashlib.sha256()

        def write(stream):
            for _ in range(self.SIZE // len(block)):
                stream.write(block)
                expected.update(block)

        job_id = self.cups.submit("large", write=write)
        running = os.path.realpath(self.cups.backend_path(SCHEME))
        pid = wait_until(lambda: processes_running(running), 60, "the backend to start")[0]
        peak = 0
        while (sample := peak_resident_kib(pid)) is not None:
            peak = max(peak, sample)
            time.sleep(0.02)
        self.cups.wait_for_jobs("large", [job_id], timeout=300)
        wait_until(lambda: received[0] >= self.SIZE, 60, "the whole job at the printer")
        print("backend peak resident %d KiB for a %d MiB job" % (peak, self.SIZE >> 20))
        self.assertGreater(peak, 0)
        self.assertLess(peak, self.PEAK_LIMIT_KIB)
        printer.stop()
        reader.join(timeout=30)
        self.assertEqual(received[0], self.SIZE)
        self.assertEqual(digest.hexdigest(), expected.hexdigest())


if __name__ == "__main__":
    try:
        unittest.main(verbosity=2)
    except HarnessError as error:
        raise SystemExit(str(error))
