#!/usr/bin/env python3
"""moxprint bridge end to end: a page's requests, over HTTP and its WebSocket, against the
service printing on moxprint's virtual printer, whose bytes and control lines the tests read and
set. Usage: bridge_tests.py MOXPRINT [unittest arguments]"""

import asyncio
import base64
import http.client
import json
import os
import re
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import websockets

MOXPRINT = None
PAGE = "http://localhost:8000"
RECEIPT = [{"text": "Bridge receipt", "bold": True}, {"cut": "partial"}]


def wait_for_line(path, pattern, process, seconds=10):
    """The first match of pattern in the file a process writes, once it is there."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        with open(path, encoding="utf-8", errors="replace") as log:
            found = re.search(pattern, log.read())
        if found:
            return found
        if process.poll() is not None:
            raise AssertionError(f"ended with {process.returncode} before {pattern!r}: "
                                 + open(path).read())
        time.sleep(0.05)
    raise AssertionError(f"no {pattern!r} within {seconds} s in " + open(path).read())


class VirtualPrinter:
    def __init__(self, folder):
        self.raw = os.path.join(folder, "printer.bin")
        self.control = os.path.join(folder, "control.sock")
        self.log = os.path.join(folder, "printer.log")
        with open(self.log, "w") as log:
            self.process = subprocess.Popen(
                [MOXPRINT, "serve", "--listen", "127.0.0.1:0", "--raw", self.raw, "--control",
                 self.control], stdout=log, stderr=subprocess.STDOUT)
        self.port = int(wait_for_line(self.log, r"ready on net:127\.0\.0\.1:(\d+)",
                                      self.process).group(1))
        wait_for_line(self.log, r"control lines taken", self.process)

    def set(self, change):
        with socket.socket(socket.AF_UNIX) as line:
            line.connect(self.control)
            line.sendall(change.encode() + b"\n")
            assert line.recv(100).startswith(b"ok"), change

    def received(self):
        with open(self.raw, "rb") as raw:
            return raw.read()

    def received_up_to(self, last, seconds=10):
        """What the printer has once last is in it: a job only sent may still be on its way."""
        deadline = time.monotonic() + seconds
        while last not in (received := self.received()) and time.monotonic() < deadline:
            time.sleep(0.05)
        return received

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


class Bridge:
    """host: the address the bridge listens on, which the requests go to."""

    def __init__(self, folder, config, arguments=(), host="127.0.0.1"):
        self.host = host
        self.config = os.path.join(folder, "bridge.json")
        with open(self.config, "w") as file:
            json.dump(config, file)
        self.log = os.path.join(folder, "bridge.log")
        with open(self.log, "w") as log:
            self.process = subprocess.Popen(
                [MOXPRINT, "bridge", "--config", self.config, "--foreground", *arguments],
                stdout=log, stderr=subprocess.STDOUT)
        url_host = f"[{host}]" if ":" in host else host
        self.port = int(wait_for_line(self.log, r"listening on https?://" + re.escape(url_host)
                                      + r":(\d+)", self.process).group(1))

    def request(self, method, path, body=None, headers=None, context=None):
        """(status, headers, JSON body) of one request."""
        if isinstance(body, (dict, list)):
            body = json.dumps(body)
        if context:
            connection = http.client.HTTPSConnection(self.host, self.port, timeout=60,
                                                     context=context)
        else:
            connection = http.client.HTTPConnection(self.host, self.port, timeout=60)
        try:
            connection.request(method, path, body=body, headers=headers or {})
            response = connection.getresponse()
            data = response.read()
            self.last_type = response.getheader("Content-Type")
            return response.status, dict(response.getheaders()), json.loads(data or b"null")
        finally:
            connection.close()

    def stop(self):
        self.process.terminate()
        return self.process.wait(10)


def printer_config(printer, **more):
    return {"listen": "127.0.0.1:0",
            "printers": {"counter": {"to": f"net:127.0.0.1:{printer.port}", **more}},
            "origins": [PAGE]}


class BridgeCase(unittest.TestCase):
    """A virtual printer and a bridge printing on it, for each test."""
    extra = {}

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.printer = VirtualPrinter(self.folder.name)
        self.addCleanup(self.folder.cleanup)
        self.addCleanup(self.printer.stop)
        config = printer_config(self.printer)
        config.update(self.extra)
        self.bridge = Bridge(self.folder.name, config)
        self.addCleanup(self.bridge.stop)

    def post_job(self, job, headers=None):
        return self.bridge.request("POST", "/v1/printers/counter/jobs", job,
                                   {"Origin": PAGE, **(headers or {})})

    def assert_serving(self):
        status, _, body = self.bridge.request("GET", "/v1/printers")
        self.assertEqual(status, 200)
        self.assertEqual([p["name"] for p in body["printers"]], ["counter"])


class JobTest(BridgeCase):
    def test_receipt_is_printed_and_reaches_the_printer(self):
        status, headers, body = self.post_job({"receipt": RECEIPT})
        self.assertEqual((status, body["outcome"]), (200, "printed"), body)
        self.assertEqual(headers["Content-Type"], "application/json")
        self.assertEqual(headers["Access-Control-Allow-Origin"], PAGE)
        received = self.printer.received()
        self.assertTrue(received.startswith(b"\x1b@"), received[:20])
        self.assertIn(b"Bridge receipt", received)
        self.assertIn(b"\x1dVB", received)  # the partial cut

    def test_raw_job_is_sent_as_given_and_jobs_get_their_own_ids(self):
        raw = b"\x1b@raw bytes\n\x1dV\x00"
        first = self.post_job({"raw": base64.b64encode(raw).decode()})[2]
        second = self.post_job({"raw": base64.b64encode(b"second\n").decode(),
                                "confirm": False})[2]
        self.assertEqual(first["outcome"], "printed", first)
        self.assertEqual(second["outcome"], "sent", second)
        self.assertIn("not to be confirmed", second["reason"])
        self.assertNotEqual(first["job"], second["job"])
        received = self.printer.received_up_to(b"second\n")
        self.assertTrue(received.startswith(raw), received[:30])
        self.assertEqual(received.count(raw), 1)
        self.assertEqual(received.count(b"second\n"), 1)
        self.assertLess(received.index(raw), received.index(b"second\n"))

    def test_jobs_at_once_print_one_after_the_other(self):
        jobs = [f"job {n} ".encode() * 200 for n in range(4)]
        answers = [None] * len(jobs)

        def post(n):
            answers[n] = self.post_job({"raw": base64.b64encode(jobs[n]).decode()})[2]
        threads = [threading.Thread(target=post, args=(n,)) for n in range(len(jobs))]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(60)
        self.assertEqual([a["outcome"] for a in answers], ["printed"] * len(jobs), answers)
        self.assertEqual(len({a["job"] for a in answers}), len(jobs))
        received = self.printer.received()
        for job in jobs:
            # Whole, once: no other job's bytes in between.
            self.assertEqual(received.count(job), 1)

    def test_paper_out_is_not_printed_until_paper_is_in(self):
        self.printer.set("paper out")
        status, _, body = self.post_job({"receipt": RECEIPT})
        self.assertEqual(status, 200)
        self.assertEqual((body["outcome"], body["reason"]), ("not printed", "paper out"), body)
        self.assertIn("paper out", body["status"]["conditions"])
        self.assertFalse(body["status"]["online"])
        _, _, now = self.bridge.request("GET", "/v1/printers/counter/status")
        self.assertEqual(now["words"], "paper out")
        self.printer.set("paper in")
        _, _, body = self.post_job({"receipt": RECEIPT})
        self.assertEqual(body["outcome"], "printed", body)
        _, _, now = self.bridge.request("GET", "/v1/printers/counter/status")
        self.assertEqual((now["printer"], now["online"], now["conditions"], now["words"]),
                         ("counter", True, [], "ready"), now)

    def test_wrong_requests_get_json_errors_and_the_service_goes_on(self):
        too_big = json.dumps({"raw": "A" * (1 << 20)})
        cases = [
            ("POST", "/v1/printers/kitchen/jobs", {"receipt": RECEIPT}, 404, "unknown-printer",
             'No printer named "kitchen"; known: counter'),
            ("POST", "/v1/printers/counter/jobs", '{"receipt": [', 400, "bad-json",
             "not JSON"),
            ("POST", "/v1/printers/counter/jobs", "[" * 100 + "]" * 100, 400, "bad-json",
             "nested too deeply"),
            ("POST", "/v1/printers/counter/jobs", too_big, 413, "body-too-large", "1048576"),
            ("POST", "/v1/printers/counter/jobs", {"receipt": [{"txet": "x"}]}, 400,
             "bad-receipt", "item 1"),
            ("POST", "/v1/printers/counter/jobs", {"receipt": [{"image": "/etc/hostname"}]},
             400, "bad-receipt", "names no files"),
            ("POST", "/v1/printers/counter/jobs", {"raw": "not base64!"}, 400, "bad-receipt",
             "base64"),
            ("POST", "/v1/printers/counter/jobs", {"receipt": RECEIPT, "raw": "AAAA"}, 400,
             "bad-receipt", "either"),
            ("GET", "/v1/printers/counter/jobs", None, 405, "method-not-allowed", "POST"),
            ("GET", "/v1/nothing", None, 404, "not-found", "/v1/nothing"),
        ]
        before = self.printer.received()
        for method, path, body, code, error, words in cases:
            with self.subTest(error=error, words=words):
                status, headers, answer = self.bridge.request(method, path, body,
                                                              {"Origin": PAGE})
                self.assertEqual(status, code, answer)
                self.assertEqual(headers["Content-Type"], "application/json")
                self.assertEqual(headers.get("Access-Control-Allow-Origin"), PAGE)
                self.assertEqual(answer["error"]["code"], error)
                self.assertIn(words, answer["error"]["message"])
                self.assert_serving()
        self.assertEqual(self.printer.received(), before)

    def test_printers_lists_the_configured_ones(self):
        status, _, body = self.bridge.request("GET", "/v1/printers", headers={"Origin": PAGE})
        self.assertEqual(status, 200)
        (printer,) = body["printers"]
        self.assertEqual(printer["to"], f"net:127.0.0.1:{self.printer.port}")
        self.assertTrue(printer["confirm"])


class SilentPrinterTest(unittest.TestCase):
    """A printer that takes every byte and answers nothing."""

    def test_a_job_nobody_confirms_is_unknown(self):
        listener = socket.create_server(("127.0.0.1", 0))
        self.addCleanup(listener.close)
        taken = []

        def take():
            connection, _ = listener.accept()
            with connection:
                while data := connection.recv(4096):
                    taken.append(data)
        threading.Thread(target=take, daemon=True).start()
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        port = listener.getsockname()[1]
        bridge = Bridge(folder.name, {"listen": "127.0.0.1:0", "printers": {"counter": {
            "to": f"net:127.0.0.1:{port}", "confirmTimeoutMs": 1000}}})
        self.addCleanup(bridge.stop)
        status, _, body = bridge.request("POST", "/v1/printers/counter/jobs",
                                         {"raw": base64.b64encode(b"silent\n").decode()})
        self.assertEqual((status, body["outcome"]), (200, "unknown"), body)
        self.assertIn("did not answer", body["reason"])
        self.assertTrue(b"".join(taken).startswith(b"silent\n"))


class OriginTest(BridgeCase):
    def test_other_origins_are_refused_and_nothing_is_printed(self):
        for method in ["OPTIONS", "POST", "GET"]:
            with self.subTest(method=method):
                status, headers, body = self.bridge.request(
                    method, "/v1/printers/counter/jobs" if method != "GET" else "/v1/printers",
                    {"receipt": RECEIPT} if method == "POST" else None,
                    {"Origin": "http://elsewhere.example", "Access-Control-Request-Method": "POST"})
                self.assertEqual(status, 403)
                self.assertEqual(body["error"]["code"], "origin-not-allowed")
                self.assertNotIn("Access-Control-Allow-Origin", headers)
        self.assertEqual(self.printer.received(), b"")

    def test_preflight_of_an_allowed_origin(self):
        cases = [({}, False), ({"Access-Control-Request-Private-Network": "true"}, True)]
        for extra, private in cases:
            with self.subTest(private=private):
                status, headers, _ = self.bridge.request(
                    "OPTIONS", "/v1/printers/counter/jobs", None,
                    {"Origin": PAGE, "Access-Control-Request-Method": "POST",
                     "Access-Control-Request-Headers": "content-type", **extra})
                self.assertEqual(status, 200)
                self.assertEqual(headers["Access-Control-Allow-Origin"], PAGE)
                self.assertEqual(headers["Access-Control-Allow-Methods"], "GET, POST")
                self.assertEqual(headers["Access-Control-Allow-Headers"],
                                 "Content-Type, Authorization")
                self.assertEqual(headers["Vary"], "Origin")
                self.assertIn("Access-Control-Max-Age", headers)
                self.assertNotIn("Set-Cookie", headers)
                self.assertEqual(headers.get("Access-Control-Allow-Private-Network"),
                                 "true" if private else None)

    def test_a_host_name_that_is_not_this_computer_is_refused(self):
        status, _, body = self.bridge.request("GET", "/v1/printers",
                                              headers={"Host": f"rebound.example:{self.bridge.port}"})
        self.assertEqual((status, body["error"]["code"]), (403, "origin-not-allowed"))

    def test_pairing_lets_a_page_in_and_is_saved(self):
        page = "http://till.example:8080"
        self.assertEqual(self.bridge.request("GET", "/v1/printers", None,
                                             {"Origin": page})[0], 403)
        status, headers, body = self.bridge.request("POST", "/v1/pairing", {}, {"Origin": page})
        self.assertEqual((status, body), (200, {"pairing": "requested"}))
        self.assertEqual(headers["Access-Control-Allow-Origin"], page)
        code = wait_for_line(self.bridge.log, re.escape(page) + r": (\d{6})",
                             self.bridge.process).group(1)
        wrong = "000000" if code != "000000" else "111111"
        status, _, body = self.bridge.request("POST", "/v1/pairing", {"code": wrong},
                                              {"Origin": page})
        self.assertEqual((status, body["error"]["code"]), (403, "bad-pairing-code"))
        # A code is for the page that asked for it.
        status, _, body = self.bridge.request("POST", "/v1/pairing", {"code": code},
                                              {"Origin": "http://other.example"})
        self.assertEqual((status, body["error"]["code"]), (403, "bad-pairing-code"))
        status, _, body = self.bridge.request("POST", "/v1/pairing", {"code": code},
                                              {"Origin": page})
        self.assertEqual((status, body), (200, {"pairing": "accepted"}))
        self.assertEqual(self.bridge.request("GET", "/v1/printers", None, {"Origin": page})[0],
                         200)
        with open(self.bridge.config) as file:
            saved = json.load(file)
        self.assertEqual(saved["origins"], [PAGE, page])
        self.assertIn("counter", saved["printers"])
        # The code is used up.
        status, _, _ = self.bridge.request("POST", "/v1/pairing", {"code": code},
                                           {"Origin": page})
        self.assertEqual(status, 200)  # paired already: no code needed any more

    def test_pairing_codes_run_out_of_tries(self):
        page = "http://guess.example"
        self.bridge.request("POST", "/v1/pairing", {}, {"Origin": page})
        code = wait_for_line(self.bridge.log, re.escape(page) + r": (\d{6})",
                             self.bridge.process).group(1)
        wrong = [c for c in ("000000", "111111", "222222", "333333", "444444", "555555")
                 if c != code][:5]
        for guess in wrong:
            self.assertEqual(self.bridge.request("POST", "/v1/pairing", {"code": guess},
                                                 {"Origin": page})[0], 403)
        status, _, body = self.bridge.request("POST", "/v1/pairing", {"code": code},
                                              {"Origin": page})
        self.assertEqual((status, body["error"]["code"]), (403, "bad-pairing-code"))
        self.assertIn("ask for a new one", body["error"]["message"])


class RateLimitTest(BridgeCase):
    extra = {"requestsPerMinute": 5}

    def test_requests_over_the_rate_are_refused_per_origin(self):
        answers = [self.bridge.request("GET", "/v1/printers", None, {"Origin": PAGE})[0]
                   for _ in range(6)]
        self.assertEqual(answers, [200] * 5 + [429])
        status, _, body = self.bridge.request("GET", "/v1/printers", None, {"Origin": PAGE})
        self.assertEqual((status, body["error"]["code"]), (429, "rate-limited"))
        # Scripts on this computer count apart from the page.
        self.assertEqual(self.bridge.request("GET", "/v1/printers")[0], 200)


class TokenTest(BridgeCase):
    extra = {"token": "s3cret-token"}

    def test_the_token_is_asked_for(self):
        cases = [({}, 401), ({"Authorization": "Bearer wrong"}, 401),
                 ({"Authorization": "Bearer s3cret-token"}, 200)]
        for headers, expected in cases:
            with self.subTest(headers=headers):
                status, _, body = self.bridge.request("GET", "/v1/printers", None,
                                                      {"Origin": PAGE, **headers})
                self.assertEqual(status, expected, body)
                if expected == 401:
                    self.assertEqual(body["error"]["code"], "unauthorized")


class EventsTest(BridgeCase):
    def events(self, origin, steps, count, wanted):
        """The first `count` wanted events once `steps` ran beside the WebSocket."""
        async def listen():
            uri = f"ws://127.0.0.1:{self.bridge.port}/v1/events"
            async with websockets.connect(uri, origin=origin, open_timeout=10) as socket_:
                seen = []
                # The statuses known so far come first, then the word that it listens.
                while True:
                    event = json.loads(await asyncio.wait_for(socket_.recv(), 20))
                    if event["type"] == "listening":
                        break
                    if wanted(event):
                        seen.append(event)
                await asyncio.get_running_loop().run_in_executor(None, steps)
                while len(seen) < count:
                    event = json.loads(await asyncio.wait_for(socket_.recv(), 20))
                    if wanted(event):
                        seen.append(event)
                return seen
        return asyncio.run(listen())

    def test_a_job_is_told_state_by_state(self):
        events = self.events(PAGE, lambda: self.post_job({"receipt": RECEIPT}), 4,
                             lambda event: event["type"] == "job")
        self.assertEqual([e["state"] for e in events], ["queued", "sending", "waiting",
                                                        "printed"])
        self.assertEqual({(e["printer"], e["job"]) for e in events}, {("counter", "1")})

    def test_paper_out_comes_as_a_status_event(self):
        (event,) = self.events(PAGE, lambda: self.printer.set("paper out"), 1,
                               lambda event: event["type"] == "status" and
                               "paper out" in event["status"]["conditions"])
        self.assertEqual((event["printer"], event["status"]["words"]), ("counter", "paper out"))

    def test_other_origins_cannot_listen(self):
        async def refused():
            uri = f"ws://127.0.0.1:{self.bridge.port}/v1/events"
            async with websockets.connect(uri, origin="http://elsewhere.example",
                                          open_timeout=10):
                pass
        with self.assertRaises((websockets.exceptions.InvalidHandshake,
                                websockets.exceptions.ConnectionClosed, ConnectionError,
                                EOFError)):
            asyncio.run(refused())


class StartTest(unittest.TestCase):
    def run_bridge(self, config, *arguments):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "bridge.json")
            with open(path, "w") as file:
                json.dump(config, file)
            return subprocess.run([MOXPRINT, "bridge", "--config", path, *arguments],
                                  capture_output=True, text=True, timeout=20)

    def test_wrong_starts_are_refused_with_a_message(self):
        cases = [
            ({}, ["--listen", "0.0.0.0:0"], '"tls"'),
            ({"token": "t"}, ["--listen", "0.0.0.0:0"], '"tls"'),
            ({"tls": {"certificate": "c.pem", "key": "k.pem"}}, ["--listen", "0.0.0.0:0"],
             '"token"'),
            ({"printers": {"counter": {"to": "fax:1"}}}, [], '"to"'),
            ({"printers": {"counter": {"to": "net:127.0.0.1", "colour": "red"}}}, [],
             '"colour": no such key'),
            ({"origins": ["localhost:8000"]}, [], "no origin"),
            ({"requestsPerMinute": 0}, [], "requestsPerMinute"),
        ]
        for config, arguments, words in cases:
            with self.subTest(words=words):
                result = self.run_bridge(config, *arguments)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(words, result.stderr)


def ipv6_loopback():
    """Whether this machine can listen on [::1]."""
    try:
        with socket.socket(socket.AF_INET6) as probe:
            probe.bind(("::1", 0))
        return True
    except OSError:
        return False


class TlsTest(unittest.TestCase):
    """HTTPS with a token on an address other than 127.0.0.1, with a certificate made here."""

    @classmethod
    def setUpClass(cls):
        cls.keys = tempfile.TemporaryDirectory()
        cls.certificate = os.path.join(cls.keys.name, "cert.pem")
        cls.key = os.path.join(cls.keys.name, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                        "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1", "-subj",
                        "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.2",
                        "-keyout", cls.key, "-out", cls.certificate],
                       check=True, capture_output=True)

    @classmethod
    def tearDownClass(cls):
        cls.keys.cleanup()

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.printer = VirtualPrinter(self.folder.name)
        self.addCleanup(self.printer.stop)
        config = printer_config(self.printer)
        config.update({"listen": "127.0.0.2:0", "token": "tok",
                       "tls": {"certificate": self.certificate, "key": self.key}})
        self.bridge = Bridge(self.folder.name, config, host="127.0.0.2")
        self.addCleanup(self.bridge.stop)
        # The certificate is checked: its own, for the address it names.
        self.context = ssl.create_default_context(cafile=self.certificate)

    def post(self, headers):
        return self.bridge.request("POST", "/v1/printers/counter/jobs", {"receipt": RECEIPT},
                                   {"Origin": PAGE, **headers}, self.context)

    def test_a_job_with_the_token_is_printed(self):
        status, _, body = self.post({"Authorization": "Bearer tok"})
        self.assertEqual((status, body["outcome"]), (200, "printed"), body)
        self.assertIn(b"Bridge receipt", self.printer.received())

    def test_without_the_right_token_nothing_is_printed(self):
        for headers in ({}, {"Authorization": "Bearer wrong"}):
            with self.subTest(headers=headers):
                status, _, body = self.post(headers)
                self.assertEqual(status, 401, body)
                self.assertEqual(self.bridge.last_type, "application/json")
                self.assertEqual(body["error"]["code"], "unauthorized")
        self.assertNotIn(b"Bridge receipt", self.printer.received())

    def test_plain_http_gets_no_answer(self):
        with self.assertRaises((http.client.HTTPException, ConnectionError, OSError)):
            self.bridge.request("GET", "/v1/printers", None, {"Authorization": "Bearer tok"})
        # and the service goes on over TLS.
        status, _, _ = self.bridge.request("GET", "/v1/printers", None,
                                           {"Authorization": "Bearer tok"}, self.context)
        self.assertEqual(status, 200)


class Ipv6Test(unittest.TestCase):
    def test_a_job_over_ipv6_loopback_is_printed(self):
        if not ipv6_loopback():
            self.skipTest("this machine has no IPv6 loopback ([::1])")
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        printer = VirtualPrinter(folder.name)
        self.addCleanup(printer.stop)
        config = printer_config(printer)
        config["listen"] = "[::1]:0"
        bridge = Bridge(folder.name, config, host="::1")
        self.addCleanup(bridge.stop)
        status, _, body = bridge.request("POST", "/v1/printers/counter/jobs",
                                         {"receipt": RECEIPT}, {"Origin": PAGE})
        self.assertEqual((status, body["outcome"]), (200, "printed"), body)
        self.assertIn(b"Bridge receipt", printer.received())

if __name__ == "__main__":
    MOXPRINT = sys.argv.pop(1)
    unittest.main()
