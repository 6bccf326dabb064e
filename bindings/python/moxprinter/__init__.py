"""MoxPrinterDll from Python: ESC/POS receipt printers over serial, parallel, TCP/IP and USB.

    import moxprinter
    with moxprinter.NetworkPrinter("192.168.1.100") as printer:
        printer.send_hex("1B 40 1B 74 13")          # initialise, code table 19 (PC858)
        printer.send_text("Crème brûlée 4,50 €\\n", 858)
        printer.cut(partial=True)

Once a job is sent, printer.confirm_printed() tells whether it printed (a Confirmation whose
outcome is a ConfirmOutcome), and printer.query_status() what the printer reports of itself (a
PrinterStatus of named conditions).

A Receipt builds a whole receipt (text, tables, images, QR codes, barcodes, cuts) with
MoxReceipt and prints it on one of those ports: receipt.print_to(printer).

moxprinter.load() gives the library itself, every export declared (SendStringW takes a str), and
moxprinter.load_receipt() MoxReceipt.
"""

from . import codes
from ._library import MoxPrinterStatus, load
from .codes import Condition, ConfirmOutcome, PortKind
from .errors import (BadHandleError, BadTimeoutError, MoxPrinterError, NoAnswerError, NoStatusError,
                     PortFailedError, UnknownKindError, describe)
from ._receipt_library import load_receipt
from .ports import NetworkPrinter, ParallelPort, Port, SerialPort, UsbPrinter
from .receipt import (Align, Barcode, Cut, Digits, Dither, MoxReceiptError, QrLevel, Receipt, ReceiptResult, Rule,
                      Style)
from .status import Confirmation, PrinterStatus

__all__ = [
    "Align",
    "BadHandleError",
    "BadTimeoutError",
    "Barcode",
    "codes",
    "Condition",
    "Confirmation",
    "Cut",
    "ConfirmOutcome",
    "describe",
    "Digits",
    "Dither",
    "load",
    "load_receipt",
    "MoxPrinterError",
    "MoxPrinterStatus",
    "MoxReceiptError",
    "NetworkPrinter",
    "NoAnswerError",
    "NoStatusError",
    "ParallelPort",
    "Port",
    "PortFailedError",
    "PortKind",
    "PrinterStatus",
    "QrLevel",
    "Receipt",
    "ReceiptResult",
    "Rule",
    "SerialPort",
    "Style",
    "UnknownKindError",
    "UsbPrinter",
]
