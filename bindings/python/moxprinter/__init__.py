"""MoxPrinterDll from Python: ESC/POS receipt printers over serial, parallel, TCP/IP and USB.

    import moxprinter
    with moxprinter.NetworkPrinter("192.168.1.100") as printer:
        printer.send_hex("1B 40 1B 74 13")          # initialise, code table 19 (PC858)
        printer.send_text("Crème brûlée 4,50 €\\n", 858)
        printer.cut(partial=True)

moxprinter.load() gives the library itself, every export declared (SendStringW takes a str).
"""

from . import codes
from ._library import load
from .codes import PortKind
from .errors import MoxPrinterError, describe
from .ports import NetworkPrinter, ParallelPort, Port, SerialPort, UsbPrinter

__all__ = [
    "codes",
    "describe",
    "load",
    "MoxPrinterError",
    "NetworkPrinter",
    "ParallelPort",
    "Port",
    "PortKind",
    "SerialPort",
    "UsbPrinter",
]
