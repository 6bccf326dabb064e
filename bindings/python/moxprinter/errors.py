"""MoxPrinterError: a call that failed, with its result and what that means; the status calls
raise a subclass for each of their codes."""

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

# The three calls that ask the printer share their codes.
STATUS_CALLS = ("QueryPrinterStatus", "ConfirmPrinted", "ReadAutomaticStatus")
_STATUS_MEANINGS = {
    codes.KIND_UNKNOWN: "the port kind is not 1 to 4; nothing was sent",
    codes.REPLY_NO_STATUS: "no status record was given; nothing was sent",
    codes.REPLY_BAD_HANDLE: "no open port of that kind has the handle; nothing was sent",
    codes.REPLY_BAD_TIMEOUT: "the time-out is 0; nothing was sent",
    codes.REPLY_NO_ANSWER: "the printer did not answer within the time-out",
    codes.REPLY_PORT_FAILED: "a write or read failed, or the printer closed the line",
}
_CONFIRM_MEANINGS = {
    codes.ConfirmOutcome.PRINTED: "everything sent before has been printed",
    codes.ConfirmOutcome.NOT_PRINTED: "the printer reports why it does not print",
    codes.ConfirmOutcome.UNKNOWN: "the printer answered nothing within the time-out",
    codes.ConfirmOutcome.CONNECTION_LOST: "the port failed or closed before the answer: unknown",
    codes.ConfirmOutcome.NO_PROCESS_ID: "the printer reports no fault but did not confirm in time",
}
_MEANINGS["QueryPrinterStatus"] = _MEANINGS["ReadAutomaticStatus"] = _STATUS_MEANINGS
_MEANINGS["ConfirmPrinted"] = {**_STATUS_MEANINGS, **_CONFIRM_MEANINGS}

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


_HEX_BLANKS = " \r\n"
_HEX_DIGITS = "0123456789abcdefABCDEF"


def hex_text_fault(hex_text):
    """Where the library's hex reading stops: "'G' at 5 is not a hex digit" (from 1, in
    characters), "it has no hex digits", or None when it reads the whole text."""
    for at, character in enumerate(hex_text, 1):
        if character not in _HEX_BLANKS and character not in _HEX_DIGITS:
            return "%r at %d is not a hex digit" % (character, at)
    if all(character in _HEX_BLANKS for character in hex_text):
        return "it has no hex digits"
    return None


class MoxPrinterError(Exception):
    """A library call failed: call is its name, code its result, meaning what that says."""

    def __init__(self, call, code, kind=None, detail=None):
        self.call = call
        self.code = code
        self.meaning = describe(call, code, kind)
        if detail:
            self.meaning += ": " + detail
        super().__init__("%s returned %d: %s" % (call, code, self.meaning))


class UnknownKindError(MoxPrinterError):
    """The port kind is not 1 to 4."""


class NoStatusError(MoxPrinterError):
    """The call was given no status record."""


class BadHandleError(MoxPrinterError):
    """No open port of that kind has the handle."""


class BadTimeoutError(MoxPrinterError):
    """The time-out is 0."""


class NoAnswerError(MoxPrinterError):
    """The printer did not answer within the time-out."""


class PortFailedError(MoxPrinterError):
    """A write or read failed, or the printer closed the line."""


_STATUS_ERRORS = {
    codes.KIND_UNKNOWN: UnknownKindError,
    codes.REPLY_NO_STATUS: NoStatusError,
    codes.REPLY_BAD_HANDLE: BadHandleError,
    codes.REPLY_BAD_TIMEOUT: BadTimeoutError,
    codes.REPLY_NO_ANSWER: NoAnswerError,
    codes.REPLY_PORT_FAILED: PortFailedError,
}


def error_for(call, code, kind=None):
    """The error to raise for code as the result of call: a status call's own class where it has one."""
    cls = _STATUS_ERRORS.get(code, MoxPrinterError) if call in STATUS_CALLS else MoxPrinterError
    return cls(call, code, kind)
