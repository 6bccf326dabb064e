#!/usr/bin/env python3
"""The Python Receipt on the Linux libraries: the job its methods (images too) make against the
library's own calls, its errors with their codes and words, rows against columns, printing on a
port, and a library without the newer calls.

Usage: python_receipt_test.py PRINTER_LIBRARY RECEIPT_LIBRARY   (libMoxPrinterDll.so, libMoxReceipt.so)
"""

import ctypes
import os
import sys
import tempfile
import unittest

# The package is imported from the source tree: leave no bytecode there.
sys.dont_write_bytecode = True
SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "bindings", "python"))

import moxprinter  # noqa: E402
from moxprinter import Align, Barcode, MoxReceiptError, Receipt, ReceiptResult, Rule, Style  # noqa: E402


def job_of_calls(calls):
    """The job the library makes for [(export, arguments...)] on a builder of its own."""
    library = moxprinter.load_receipt()
    builder = ctypes.c_void_p()
    assert library.MoxReceiptCreate(None, ctypes.byref(builder)) == 0
    try:
        for name, *arguments in calls:
            assert getattr(library, name)(builder, *arguments) >= 0, name
        size = ctypes.c_uint32()
        library.MoxReceiptGetBytes(builder, None, 0, ctypes.byref(size))
        job = bytearray(size.value)
        library.MoxReceiptGetBytes(builder, job, len(job), ctypes.byref(size))
        return bytes(job)
    finally:
        library.MoxReceiptDestroy(builder)


class TheJob(unittest.TestCase):
    def test_methods_make_the_job_of_the_calls_they_stand_for(self):
        bold = int(Style.BOLD)
        cases = [
            # (what the receipt does, the calls it must stand for)
            ("keywords hold for one text", lambda r: (r.text("A", bold=True, size=2, align=Align.CENTRE), r.text("B")),
             [("MoxReceiptSetStyle", bold), ("MoxReceiptSetSize", 2, 2), ("MoxReceiptSetAlignment", 1),
              ("MoxReceiptAddText", b"A"), ("MoxReceiptSetStyle", 0), ("MoxReceiptSetSize", 1, 1),
              ("MoxReceiptSetAlignment", 0), ("MoxReceiptAddText", b"B")]),
            ("keywords add to the style set", lambda r: (r.style(Style.UNDERLINE), r.text("A", bold=True), r.text("B")),
             [("MoxReceiptSetStyle", 2), ("MoxReceiptSetStyle", 3), ("MoxReceiptAddText", b"A"),
              ("MoxReceiptSetStyle", 2), ("MoxReceiptAddText", b"B")]),
            ("a table with an empty cell and UTF-8",
             lambda r: (r.columns((10, 6), (Align.LEFT, Align.RIGHT)), r.row("Crème", None)),
             [("MoxReceiptSetColumns", 2, [10, 6], [0, 2]), ("MoxReceiptAddRow", ["Crème".encode(), None])]),
            ("rule, feed, drawer, raw and a partial cut",
             lambda r: r.rule(Rule.DOUBLE).feed(2).drawer(5, 50, 60).raw(b"\x1b\x40").cut(partial=True),
             [("MoxReceiptAddRule", 2), ("MoxReceiptFeed", 2), ("MoxReceiptOpenDrawer", 5, 50, 60),
              ("MoxReceiptAddRaw", b"\x1b\x40", 2), ("MoxReceiptCut", 1)]),
            ("a barcode", lambda r: r.barcode(Barcode.EAN13, "400638133393", height=50),
             [("MoxReceiptAddBarcode", 2, b"400638133393", 2, 50, 0)]),
        ]
        for what, build, calls in cases:
            with self.subTest(what):
                with Receipt() as receipt:
                    build(receipt)
                    self.assertEqual(receipt.bytes(), job_of_calls(calls))

    def test_an_image_is_the_same_from_its_file_its_bytes_and_its_grey_pixels(self):
        logo = os.path.join(SOURCE, "tools", "tests", "fixtures", "logo.png")
        with open(logo, "rb") as source:
            data = source.read()
        grey = bytes([0, 255] * 8 * 4)  # 16 x 4 stripes
        with Receipt() as by_path, Receipt() as by_bytes, Receipt() as by_pixels:
            by_path.image(logo, width=128)
            by_bytes.image(data, width=128)
            self.assertEqual(by_path.bytes(), by_bytes.bytes())
            by_pixels.image_grey(grey, 16, 4)
            self.assertEqual(by_pixels.bytes(), job_of_calls([("MoxReceiptAddImageGrey", grey, 16, 4, 16, 0, 0)]))
            with self.assertRaises(ValueError):
                by_pixels.image_grey(grey[:-1], 16, 4)

    def test_utf16_rows_match_utf8_rows(self):
        cells = ["Grüße €", None, "\U0001F600"]
        with Receipt() as narrow, Receipt() as wide:
            for receipt in (narrow, wide):
                receipt.columns((10, 4, 6))
            narrow.row(*cells)
            self.assertGreaterEqual(moxprinter.load_receipt().MoxReceiptAddRowW(wide._builder, cells), 0)
            self.assertEqual(narrow.bytes(), wide.bytes())

    def test_print_to_sends_the_job_to_the_port(self):
        handle, path = tempfile.mkstemp(prefix="python-receipt.")
        os.close(handle)
        self.addCleanup(os.remove, path)
        with Receipt() as receipt, moxprinter.ParallelPort(path) as port:
            receipt.text("Hello")
            receipt.cut()
            receipt.print_to(port)
            job = receipt.bytes()
        with open(path, "rb") as written:
            self.assertEqual(written.read(), job)


class Errors(unittest.TestCase):
    def test_a_refused_call_raises_its_code_and_the_library_words(self):
        cases = [
            ("size 9", lambda r: r.size(9), "MoxReceiptSetSize", ReceiptResult.BAD_SIZE),
            ("a rule of kind 7", lambda r: r.rule(7), "MoxReceiptAddRule", ReceiptResult.BAD_VALUE),
            ("a row before columns", lambda r: r.row("a"), "MoxReceiptAddRow", ReceiptResult.NO_COLUMNS),
            ("a wrong check digit", lambda r: r.barcode(Barcode.EAN13, "4006381333932"), "MoxReceiptAddBarcode",
             ReceiptResult.BAD_DATA),
            ("bytes of no picture", lambda r: r.image(b"no picture"), "MoxReceiptAddImageData", ReceiptResult.BAD_IMAGE),
            ("a missing file", lambda r: r.image("/nonexistent/logo.png"), "MoxReceiptAddImageFile",
             ReceiptResult.NO_FILE),
        ]
        for what, call, name, code in cases:
            with self.subTest(what), Receipt() as receipt:
                receipt.text("kept")
                before = receipt.bytes()
                with self.assertRaises(MoxReceiptError) as raised:
                    call(receipt)
                self.assertEqual((raised.exception.call, raised.exception.code), (name, code))
                self.assertTrue(raised.exception.words, "no words from the library")
                self.assertIn(raised.exception.words, str(raised.exception))
                self.assertEqual(receipt.bytes(), before)

    def test_an_unknown_profile_raises_on_creation(self):
        with self.assertRaises(MoxReceiptError) as raised:
            Receipt("no-such-printer")
        self.assertEqual(raised.exception.code, ReceiptResult.UNKNOWN_PROFILE)

    def test_a_row_of_other_than_a_cell_a_column_is_refused_before_the_library_reads_it(self):
        with Receipt() as receipt:
            receipt.columns((5, 5, 5))
            before = receipt.bytes()
            for cells in (("a", "b"), ("a", "b", "c", "d")):
                with self.subTest(cells=len(cells)), self.assertRaises(ValueError):
                    receipt.row(*cells)
            self.assertEqual(receipt.bytes(), before)


class OlderLibrary(unittest.TestCase):
    def test_a_library_without_the_newer_calls_still_builds_text(self):
        class Older:
            """The library as one built before images and symbols: those names missing."""

            def __init__(self, library):
                self._library = library

            def __getattr__(self, name):
                if name in moxprinter._receipt_library.OPTIONAL:
                    raise AttributeError(name)
                return getattr(self._library, name)

        with Receipt() as receipt:
            receipt._library = Older(receipt._library)
            receipt.text("still")
            with self.assertRaises(MoxReceiptError) as raised:
                receipt.qr("data")
            self.assertEqual((raised.exception.code, raised.exception.call),
                             (ReceiptResult.NOT_SUPPORTED, "MoxReceiptAddQrCode"))
            self.assertIn(b"still", receipt.bytes())


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    os.environ["MOXRECEIPT_LIBRARY"] = os.path.abspath(sys.argv.pop(2))
    os.environ["MOXPRINTER_LIBRARY"] = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
