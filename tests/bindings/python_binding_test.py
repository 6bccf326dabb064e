#!/usr/bin/env python3
"""The Python binding on the Linux library: what its conversions put on the wire, its errors, its
ports' handles, and how it finds the library.

Usage: python_binding_test.py LIBRARY   (the path of libMoxPrinterDll.so)
"""

import ctypes
import os
import socket
import subprocess
import sys
import tempfile
import unittest

# The package is imported from the source tree: leave no bytecode there.
sys.dont_write_bytecode = True
SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "bindings", "python"))

import moxprinter  # noqa: E402
from moxprinter import PortKind  # noqa: E402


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
