"""MoxPrinterError: a call that failed, with its result and what that means."""

from . import codes
from .codes import PortKind

_MEANINGS = {
    "OpenComW": {
        codes.COM_OPEN_FAILED: "the port does not exist, is in use or is refused",
        codes.COM_BAD_BYTE_SIZE: "the data bits are outside 4 to 8",
        codes.COM_BAD_PARITY: "the parity is above 4",
        codes.COM_BAD_DTR_CONTROL: "the DTR control is above 2",
        codes.COM_BAD_STOP_BITS: "the stop bits are above 2",
    },
    "WriteCom": {0: "the write failed or the handle names no open port"},
    "OpenLptW": {codes.LPT_OPEN_FAILED: "the device could not be opened"},
    "WriteLpt": {0: "the write failed, timed out or the handle names no open port"},
    "InitNetSev": {0: "the sockets layer did not start at version 1.1"},
    "ConnectNetPort": {
        codes.NET_NO_SOCKET: "no socket: the sockets layer is not started, or the table is full",
        codes.NET_NOT_NONBLOCKING: "the socket refused non-blocking mode",
        codes.NET_TIMED_OUT: "no connection within the time-out (or the printer refused it)",
        codes.NET_SELECT_FAILED: "the wait for the connection failed",
    },
    "WriteToNetPort": {
        codes.NET_WRITE_FAILED: "the printer took no byte: the send failed or its buffer is full",
        codes.NET_INVALID_HANDLE: "the handle names no connection",
    },
    "ReadFromNetPort": {
        0: "the printer closed the connection",
        codes.NET_INVALID_HANDLE: "the handle names no connection",
    },
    "OpenUsb": {
        codes.USB_NOT_FOUND: "no matching USB printer is present",
        codes.USB_NO_DEVICE_PATH: "the platform did not give an interface's path",
        codes.USB_NO_INTERFACE_LIST: "the platform did not list its USB interfaces",
        codes.USB_OPEN_FAILED: "the printer was found but could not be opened (in use, or no permission)",
    },
    "WriteUsb": {codes.USB_INVALID_HANDLE: "the handle names no open device"},
}

_WRITERS = {
    PortKind.USB: "WriteUsb",
    PortKind.COM: "WriteCom",
    PortKind.NET: "WriteToNetPort",
    PortKind.LPT: "WriteLpt",
}


def describe(call, code, kind=None):
    """What code means as the result of call; kind is the port kind of a Send* call."""
    if call.startswith("Send"):
        if code == codes.KIND_UNKNOWN:
            return "the port kind is not 1 to 4"
        if call.startswith("SendHex") and code == codes.HEX_NO_BYTES:
            return "the hex text yields no bytes"
        if call.startswith("SendHex") and code == codes.HEX_NO_BUFFER:
            return "no memory for the bytes"
        if code == codes.TEXT_NO_BUFFER:
            return "no memory for the converted text"
        if code == 0:
            return "nothing was sent: the text does not convert to that code page, or the write failed"
        call = _WRITERS.get(kind, "WriteLpt")
    if call == "OpenUsbEx":
        call = "OpenUsb"
    meaning = _MEANINGS.get(call, {}).get(code)
    if meaning is not None:
        return meaning
    if call == "WriteUsb" and code > 0:
        return "the write failed with system error %d" % code
    return "a result this call does not document"


class MoxPrinterError(Exception):
    """A library call failed: call is its name, code its result, meaning what that says."""

    def __init__(self, call, code, kind=None):
        self.call = call
        self.code = code
        self.meaning = describe(call, code, kind)
        super().__init__("%s returned %d: %s" % (call, code, self.meaning))
