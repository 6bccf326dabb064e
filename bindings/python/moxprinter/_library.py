"""The exports of MoxPrinterDll with their argument types, and the loading of the library.

Text is converted here, the same on every platform: names go out as narrow ANSI text, and the
UTF-16 text of SendStringW and SendHexByStringW is encoded to UTF-16 by hand (ctypes.c_wchar_p
is 32 bits wide on Linux, where the library still wants 16-bit code units).
"""

import ctypes
import os
import sys
from ctypes import c_int32, c_ssize_t, c_uint8, c_uint32

_WINDOWS = os.name == "nt"


class AnsiText:
    """A port name or narrow text: str in the ANSI code page (the file-system encoding on Linux)."""

    @classmethod
    def from_param(cls, value):
        if isinstance(value, str):
            value = value.encode("mbcs") if _WINDOWS else os.fsencode(value)
        return ctypes.c_char_p(value)


class Utf16Text:
    """str as NUL-terminated UTF-16 code units, in the machine's byte order."""

    @classmethod
    def from_param(cls, value):
        if value is None:
            return None
        encoded = (str(value) + "\0").encode("utf-16-le" if sys.byteorder == "little" else "utf-16-be")
        return ctypes.create_string_buffer(encoded, len(encoded))


def _writable(value):
    if isinstance(value, (bytearray, memoryview)) and not (isinstance(value, memoryview) and value.readonly):
        return (ctypes.c_char * len(value)).from_buffer(value)
    return None


class InBytes:
    """Bytes the library reads: bytes, bytearray, memoryview, a ctypes array or pointer, or None."""

    @classmethod
    def from_param(cls, value):
        if value is None or isinstance(value, (ctypes._SimpleCData, ctypes._Pointer, ctypes.Array)):
            return value
        if isinstance(value, bytes):
            return ctypes.c_char_p(value)
        writable = _writable(value)
        return writable if writable is not None else ctypes.c_char_p(bytes(value))


class OutBytes:
    """A buffer the library fills: bytearray, writable memoryview, or a ctypes array or pointer."""

    @classmethod
    def from_param(cls, value):
        if value is None or isinstance(value, (ctypes._SimpleCData, ctypes._Pointer, ctypes.Array)):
            return value
        writable = _writable(value)
        if writable is None:
            raise TypeError("a buffer to read into must be writable (bytearray), not %s"
                            % type(value).__name__)
        return writable


class MoxPrinterStatus(ctypes.Structure):
    """What the status calls fill: the condition bits and the printer's own four bytes."""

    _fields_ = [("conditions", c_uint32), ("raw", c_uint8 * 4)]


StatusOut = ctypes.POINTER(MoxPrinterStatus)

# The raw OS handle of OpenComA and OpenLptA: a Win32 HANDLE or a Linux file descriptor, -1 when
# the port cannot be opened.
OsHandle = c_ssize_t
u32 = c_uint32
i32 = c_int32

# name: (result, argument types), in the order of MoxPrinterDll.h.
DECLARATIONS = {
    "OpenComW": (i32, (AnsiText, u32, u32, u32, u32, u32)),
    "OpenComA": (OsHandle, (AnsiText, u32)),
    "ReadCom": (i32, (u32, OutBytes, u32)),
    "WriteCom": (i32, (u32, InBytes, u32)),
    "CloseCom": (i32, (u32,)),
    "comportwrite": (i32, (AnsiText, u32, u32, u32, u32, u32, u32, InBytes)),
    "OpenLptW": (i32, (AnsiText,)),
    "OpenLptA": (OsHandle, (AnsiText,)),
    "ReadLpt": (i32, (u32, OutBytes, u32)),
    "WriteLpt": (i32, (u32, InBytes, u32)),
    "CloseLpt": (i32, (u32,)),
    "Lptportwrite": (i32, (AnsiText, u32, InBytes)),
    "InitNetSev": (i32, ()),
    "CloseNetServ": (i32, ()),
    "ConnectNetPort": (i32, (u32, u32, u32)),
    "ConnectNetPortEx": (i32, (u32, u32, u32, u32, u32, u32)),
    "WriteToNetPort": (i32, (u32, InBytes, u32)),
    "ReadFromNetPort": (i32, (u32, OutBytes, u32)),
    "CloseNetPor": (i32, (u32,)),
    "Netportwrite": (i32, (u32, u32, u32, u32, InBytes)),
    "OpenUsb": (i32, ()),
    "OpenUsbEx": (i32, (u32, u32)),
    "WriteUsb": (i32, (u32, InBytes, u32)),
    "ReadUsb": (i32, (u32, OutBytes, u32)),
    "CloseUsb": (i32, (u32,)),
    "usbportwrite": (i32, (AnsiText, AnsiText, u32, InBytes)),
    "SendStringA": (i32, (i32, u32, AnsiText)),
    "SendStringW": (i32, (i32, u32, Utf16Text, u32)),
    "SendHexByStringA": (i32, (i32, u32, AnsiText)),
    "SendHexByStringW": (i32, (i32, u32, Utf16Text)),
    "SendCmd_CutPaper": (i32, (i32, u32, i32)),
    "SendCmd_LineFeed": (i32, (i32, u32, i32)),
    "QueryPrinterStatus": (i32, (i32, u32, u32, StatusOut)),
    "ConfirmPrinted": (i32, (i32, u32, u32, StatusOut)),
    "ReadAutomaticStatus": (i32, (i32, u32, u32, StatusOut)),
}

LIBRARY_NAME = "MoxPrinterDll.dll" if _WINDOWS else "libMoxPrinterDll.so"
_loaded = None


def open_library(title, file_name, variable, path=None):
    """The library title (file file_name), from path when given, else from the environment variable, beside
    this package, or the loader's path."""
    chosen = path or os.environ.get(variable)
    beside = os.path.join(os.path.dirname(os.path.abspath(__file__)), file_name)
    # Beside the package first, then wherever the system's loader looks.
    candidates = [chosen] if chosen else [beside, file_name] if os.path.exists(beside) else [file_name]
    loader = ctypes.WinDLL if _WINDOWS else ctypes.CDLL
    failures = []
    for candidate in candidates:
        try:
            return loader(candidate)
        except OSError as error:
            failures.append("%s: %s" % (candidate, error))
    raise OSError("cannot load %s (set %s to its path): %s" % (title, variable, "; ".join(failures)))


def load(path=None):
    """The library with every export declared; loaded once, from path when given, else from
    MOXPRINTER_LIBRARY, beside this package, or the loader's path."""
    global _loaded
    if _loaded is not None and path is None:
        return _loaded
    if _WINDOWS and ctypes.sizeof(ctypes.c_void_p) != 4:
        raise OSError("MoxPrinterDll.dll is a 32-bit DLL: run a 32-bit (x86) Python")
    library = open_library("MoxPrinterDll", LIBRARY_NAME, "MOXPRINTER_LIBRARY", path)
    for name, (result, arguments) in DECLARATIONS.items():
        function = getattr(library, name)
        function.restype = result
        function.argtypes = arguments
    _loaded = library
    return library


__all__ = ["DECLARATIONS", "LIBRARY_NAME", "MoxPrinterStatus", "load"]
