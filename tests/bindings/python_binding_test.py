#!/usr/bin/env python3
"""The Python binding on the Linux library: what its conversions put on the wire, its errors, its
ports' handles, how it finds the library, and what it makes of a printer's status and
confirmation answers.

Usage: python_binding_test.py LIBRARY   (the path of libMoxPrinterDll.so)
"""

import ctypes
import os
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

# The package is imported from the source tree: leave no bytecode there.
sys.dont_write_bytecode = True
SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "bindings", "python"))

import moxprinter  # noqa: E402
from moxprinter import Condition, ConfirmOutcome, PortKind  # noqa: E402


class FilePort(unittest.TestCase):
    """A parallel 'port' that is a file: what the library wrote lands in it."""

    def setUp(self):
        handle, self.path = tempfile.mkstemp(prefix="python-binding.")
        os.close(handle)
        self.addCleanup(os.remove, self.path)

    def written(self):
        with open(self.path, "rb") as written:
            return written.read()


class TextConversion(FilePort):
    def test_utf16_text_arrives_in_the_code_page(self):
        cases = [
            ("Grüße €\n", 858, "Grüße €\n".encode("cp858")),
            ("Crème brûlée 4,50 €\n", 1252, "Crème brûlée 4,50 €\n".encode("cp1252")),
            # Beyond the BMP: a surrogate pair in UTF-16, four bytes in UTF-8.
            ("\U0001F600 ü\n", 65001, "\U0001F600 ü\n".encode("utf-8")),
        ]
        for text, code_page, expected in cases:
            with self.subTest(code_page=code_page):
                with open(self.path, "wb"):
                    pass
                with moxprinter.ParallelPort(self.path) as port:
                    self.assertEqual(port.send_text(text, code_page), len(expected))
                self.assertEqual(self.written(), expected)

    def test_raw_calls_take_str_and_every_bytes_like_object(self):
        library = moxprinter.load()
        handle = library.OpenLptW(self.path)
        self.assertGreater(handle, 0)
        try:
            self.assertEqual(library.SendHexByStringW(PortKind.LPT, handle, "1B 40\r\n1d5601"), 5)
            self.assertEqual(library.SendStringA(PortKind.LPT, handle, "ab"), 2)
            self.assertEqual(library.WriteLpt(handle, b"cd", 2), 2)
            self.assertEqual(library.WriteLpt(handle, bytearray(b"ef"), 2), 2)
            self.assertEqual(library.WriteLpt(handle, memoryview(b"gh"), 2), 2)
            with self.assertRaises(ctypes.ArgumentError):
                library.ReadLpt(handle, b"immutable", 9)
        finally:
            self.assertEqual(library.CloseLpt(handle), 1)
        self.assertEqual(self.written(), b"\x1b@\x1dV\x01abcdefgh")

    def test_refused_hex_text_names_where_it_goes_wrong(self):
        cases = [
            ("1B 4G", "'G' at 5 is not a hex digit"),
            ("1B\t40", "'\\t' at 3 is not a hex digit"),
            ("0x1B", "'x' at 2 is not a hex digit"),
            ("1B 40 é", "'é' at 7 is not a hex digit"),
            ("  \r\n", "it has no hex digits"),
        ]
        for hex_text, fault in cases:
            with self.subTest(hex_text=hex_text):
                with moxprinter.ParallelPort(self.path) as port:
                    with self.assertRaises(moxprinter.MoxPrinterError) as raised:
                        port.send_hex(hex_text)
                error = raised.exception
                self.assertEqual((error.call, error.code), ("SendHexByStringA", moxprinter.codes.HEX_NO_BYTES))
                self.assertEqual(str(error), "SendHexByStringA returned -2: the hex text yields no bytes: " + fault)
                self.assertEqual(self.written(), b"")

    def test_an_unknown_kind_raises_with_its_meaning(self):
        with moxprinter.ParallelPort(self.path) as port:
            port.kind = 9
            with self.assertRaises(moxprinter.MoxPrinterError) as raised:
                port.send_hex("1B 40")
            port.kind = PortKind.LPT
        self.assertEqual((raised.exception.call, raised.exception.code), ("SendHexByStringA", -3))
        self.assertEqual(raised.exception.meaning, "the port kind is not 1 to 4")
        self.assertEqual(self.written(), b"")


class Errors(unittest.TestCase):
    def test_a_refused_connection_raises_the_connect_code(self):
        # A bound socket that does not listen: connections to its port are refused.
        with socket.socket() as unused:
            unused.bind(("127.0.0.1", 0))
            with self.assertRaises(moxprinter.MoxPrinterError) as raised:
                moxprinter.NetworkPrinter("127.0.0.1", unused.getsockname()[1], timeout_ms=500)
        error = raised.exception
        self.assertEqual((error.call, error.code), ("ConnectNetPort", moxprinter.codes.NET_TIMED_OUT))
        self.assertIn("ConnectNetPort returned -3: no connection within the time-out", str(error))
        # The failed open stopped the sockets layer it started.
        self.assertEqual(moxprinter.load().CloseNetServ(), 0)

    def test_a_missing_serial_port_raises(self):
        with self.assertRaises(moxprinter.MoxPrinterError) as raised:
            moxprinter.SerialPort("/dev/no-such-port")
        self.assertEqual((raised.exception.call, raised.exception.code), ("OpenComW", -1))
        self.assertEqual(raised.exception.meaning, "the port does not exist, is in use or is refused")


class Handles(unittest.TestCase):
    def test_closing_an_earlier_connection_keeps_the_later_one_on_its_own_socket(self):
        with socket.socket() as listener:
            listener.bind(("127.0.0.1", 0))
            listener.listen(2)
            port = listener.getsockname()[1]
            first = moxprinter.NetworkPrinter("127.0.0.1", port)
            first_end, _ = listener.accept()
            second = moxprinter.NetworkPrinter("127.0.0.1", port)
            second_end, _ = listener.accept()
            with first_end, second_end, second:
                self.assertEqual((first.handle, second.handle), (1, 2))
                first.close()
                self.assertEqual(second.handle, 1)
                self.assertEqual(second.write(b"to the second"), 13)
                second_end.settimeout(5)
                self.assertEqual(second_end.recv(100), b"to the second")
                first_end.settimeout(5)
                self.assertEqual(first_end.recv(100), b"")  # closed, and nothing else came
            with self.assertRaises(ValueError):
                second.write(b"x")


class ScriptedPrinter:
    """A printer on loopback that answers DLE EOT n with status[n] (nothing when n is missing),
    GS ( H 48 with its process ID when answers_ids, sends greeting on connecting, or closes its
    side of the connection at the first byte it receives when hangs_up."""

    def __init__(self, status=None, answers_ids=False, greeting=b"", hangs_up=False):
        self.status, self.answers_ids, self.greeting, self.hangs_up = status or {}, answers_ids, greeting, hangs_up
        self.received = b""
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        connection, _ = self.listener.accept()
        with connection:
            connection.sendall(self.greeting)
            pending, closed = b"", False
            while True:
                try:
                    data = connection.recv(256)
                except ConnectionResetError:
                    return  # a port closed with answers left unread: the test is over
                if not data:
                    return
                self.received += data
                if self.hangs_up:
                    # Its end closed, it reads on: the port sees the line closed, never a reset.
                    if not closed:
                        connection.shutdown(socket.SHUT_WR)
                    closed = True
                    continue
                pending += data
                pending = self._answer(connection, pending)

    def _answer(self, connection, pending):
        while pending:
            if pending[:2] == b"\x10\x04":
                if len(pending) < 3:
                    return pending
                if pending[2] in self.status:
                    connection.sendall(bytes([self.status[pending[2]]]))
                pending = pending[3:]
            elif pending[:3] == b"\x1d\x28\x48":
                if len(pending) < 11:
                    return pending
                if self.answers_ids:
                    connection.sendall(b"\x37\x22" + pending[7:11] + b"\x00")
                pending = pending[11:]
            elif pending in (b"\x10", b"\x1d", b"\x1d\x28"):
                return pending  # the start of a request
            else:
                pending = pending[1:]
        return pending

    def __enter__(self):
        self.printer = moxprinter.NetworkPrinter("127.0.0.1", self.port)
        return self.printer

    def __exit__(self, *exception):
        self.printer.close()
        self.thread.join(10)
        self.listener.close()


READY = {1: 0x12, 2: 0x12, 3: 0x12, 4: 0x12}


class Status(unittest.TestCase):
    def test_the_answers_read_as_named_conditions(self):
        # (answers to DLE EOT 1-4, conditions that must be reported, conditions that must not)
        cases = [
            ((0x12, 0x12, 0x12, 0x12), ["online"], ["cover_open", "paper_out", "paper_near_end", "cutter_error"]),
            ((0x1A, 0x16, 0x12, 0x12), ["cover_open"], ["online", "paper_out"]),
            ((0x12, 0x12, 0x12, 0x7E), ["online", "paper_near_end", "paper_out"], ["cover_open"]),
            ((0x12, 0x12, 0x1A, 0x12), ["online", "cutter_error"], ["paper_out", "cover_open"]),
            ((0x16, 0x12, 0x12, 0x12), ["online", "drawer_signal"], ["cover_open"]),
        ]
        for answers, reported, not_reported in cases:
            with self.subTest(answers=bytes(answers).hex(" ")):
                with ScriptedPrinter(dict(zip((1, 2, 3, 4), answers))) as printer:
                    status = printer.query_status(2000)
                self.assertEqual(status.raw, bytes(answers))
                for name in reported:
                    self.assertTrue(getattr(status, name), "%s not in %r" % (name, status))
                    self.assertIn(Condition[name.upper()], status)
                for name in not_reported:
                    self.assertFalse(getattr(status, name), "%s in %r" % (name, status))
                self.assertEqual(str(status).startswith("offline"), "online" not in reported, str(status))

    def test_an_automatic_status_block_reads_as_named_conditions(self):
        block = b"\x30\x00\x0c\x00"  # cover open, paper out
        with ScriptedPrinter(greeting=block) as printer:
            status = printer.read_automatic_status(2000)
        self.assertEqual(status.raw, block)
        self.assertTrue(status.cover_open and status.paper_out, repr(status))
        self.assertFalse(status.cutter_error, repr(status))

    def test_each_failure_raises_its_own_error(self):
        # (what to do to the printer or the port, call, error class, whether anything may be sent)
        def bad_kind(port):
            port.kind = 9

        def bad_handle(port):
            port.handle = 99

        cases = [
            ("silent printer", {}, None, lambda p: p.query_status(300), moxprinter.NoAnswerError, True),
            ("no automatic status", READY, None, lambda p: p.read_automatic_status(300), moxprinter.NoAnswerError, True),
            ("time-out 0", READY, None, lambda p: p.query_status(0), moxprinter.BadTimeoutError, False),
            ("time-out 0 confirming", READY, None, lambda p: p.confirm_printed(0), moxprinter.BadTimeoutError, False),
            ("unknown kind", READY, bad_kind, lambda p: p.confirm_printed(300), moxprinter.UnknownKindError, False),
            ("unknown handle", READY, bad_handle, lambda p: p.query_status(300), moxprinter.BadHandleError, False),
        ]
        for what, answers, spoil, call, error, sends in cases:
            with self.subTest(what):
                scripted = ScriptedPrinter(answers)
                with scripted as printer:
                    kind, handle = printer.kind, printer.handle
                    if spoil:
                        spoil(printer)
                    with self.assertRaises(error) as raised:
                        call(printer)
                    printer.kind, printer.handle = kind, handle
                self.assertIsInstance(raised.exception, moxprinter.MoxPrinterError)
                self.assertIn("nothing was sent" if not sends else "within the time-out", raised.exception.meaning)
                if not sends:
                    self.assertEqual(scripted.received, b"")

    def test_a_closed_line_raises_port_failed(self):
        with ScriptedPrinter(hangs_up=True) as printer:
            with self.assertRaises(moxprinter.PortFailedError) as raised:
                printer.query_status(2000)
        self.assertEqual(raised.exception.code, moxprinter.codes.REPLY_PORT_FAILED)


class Confirm(unittest.TestCase):
    def test_each_outcome_with_its_status(self):
        paper_out = {1: 0x12, 2: 0x32, 3: 0x12, 4: 0x72}
        # (printer, time-out, outcome, conditions the status must report, what the outcome says)
        cases = [
            # A printer that confirms at once may give no status before: none is needed.
            (dict(status=READY, answers_ids=True), 5000, ConfirmOutcome.PRINTED, Condition(0), "printed ("),
            (dict(status=paper_out), 5000, ConfirmOutcome.NOT_PRINTED, Condition.PAPER_OUT, "not printed: "),
            (dict(status=READY), 700, ConfirmOutcome.NO_PROCESS_ID, Condition.ONLINE, "no process id ("),
            (dict(), 700, ConfirmOutcome.UNKNOWN, Condition(0), "unknown ("),
            (dict(hangs_up=True), 5000, ConfirmOutcome.CONNECTION_LOST, Condition(0), "connection lost ("),
        ]
        for printer_script, timeout_ms, outcome, conditions, said in cases:
            with self.subTest(outcome=outcome.name):
                with ScriptedPrinter(**printer_script) as printer:
                    printer.write(b"\x1b@receipt\n")
                    confirmation = printer.confirm_printed(timeout_ms)
                self.assertEqual(confirmation.outcome, outcome, str(confirmation))
                self.assertEqual(confirmation.printed, outcome == ConfirmOutcome.PRINTED)
                self.assertEqual(confirmation.status.conditions & conditions, conditions, repr(confirmation))
                self.assertTrue(str(confirmation).startswith(said), str(confirmation))
                if outcome == ConfirmOutcome.NOT_PRINTED:
                    self.assertIn("paper out", str(confirmation))


class Loading(unittest.TestCase):
    def run_python(self, code, library):
        env = dict(os.environ, MOXPRINTER_LIBRARY=library, PYTHONDONTWRITEBYTECODE="1",
                   PYTHONPATH=os.path.join(SOURCE, "bindings", "python"))
        return subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True)

    def test_moxprinter_library_names_the_library(self):
        result = self.run_python("import moxprinter; print(moxprinter.load().InitNetSev())", os.environ["MOXPRINTER_LIBRARY"])
        self.assertEqual((result.returncode, result.stdout.strip()), (0, "1"), result.stderr)

    def test_a_library_that_cannot_load_says_how_to_name_it(self):
        result = self.run_python("import moxprinter; moxprinter.load()", "/nonexistent/libMoxPrinterDll.so")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("set MOXPRINTER_LIBRARY to its path", result.stderr)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    os.environ["MOXPRINTER_LIBRARY"] = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
