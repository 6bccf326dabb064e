"""Open ports as context managers.

Handles are positions in the table of their kind: closing a serial, network or USB port moves the
later ports of that kind down one. The ports opened here keep their handles right as long as the
ports of a kind are opened and closed through these classes only.
"""

import socket
import time

from ._library import MoxPrinterStatus, load
from .codes import HEX_NO_BYTES, NET_NO_DATA, REPLY_READ, ConfirmOutcome, PortKind
from .errors import MoxPrinterError, error_for, hex_text_fault
from .status import Confirmation, PrinterStatus

_open_ports = {kind: [] for kind in PortKind}


class Port:
    """One open port of the library; close() or leaving the with block closes it."""

    kind = None
    _reader = None
    _writer = None
    _closer = None

    def __init__(self, call, handle):
        """Takes the result of the open call: a handle, or a code that is raised."""
        if handle <= 0:
            self.handle = None
            self._failed_open()
            raise MoxPrinterError(call, handle, self.kind)
        self.handle = handle
        self._library = load()
        _open_ports[self.kind].append(self)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    @property
    def closed(self):
        return self.handle is None

    def close(self):
        if self.closed:
            return
        getattr(self._library, self._closer)(self.handle)
        self._closed()
        ports = _open_ports[self.kind]
        place = ports.index(self)
        del ports[place]
        # A closed parallel port keeps its place in the table; the others move down.
        if self.kind != PortKind.LPT:
            for later in ports[place:]:
                later.handle -= 1
        self.handle = None

    def _closed(self):
        pass

    def _failed_open(self):
        pass

    def _handle(self):
        if self.closed:
            raise ValueError("the port is closed")
        return self.handle

    def _checked(self, call, result, expects_bytes=True, detail=None):
        # A negative result is a failure code; 0 is one too when there was something to send.
        if result < 0 or (result == 0 and expects_bytes):
            raise MoxPrinterError(call, result, self.kind, detail)
        return result

    def write(self, data):
        """Sends bytes; the number the port took. It may be fewer when a write failed part-way or a
        network printer took fewer: those bytes arrived, so send only the rest again."""
        data = bytes(data)
        result = getattr(self._library, self._writer)(self._handle(), data, len(data))
        return self._checked(self._writer, result, len(data) > 0)

    def read(self, count):
        """What has arrived, at most count bytes; empty when nothing has."""
        buffer = bytearray(count)
        result = getattr(self._library, self._reader)(self._handle(), buffer, count)
        return bytes(buffer[: max(result, 0)])

    def send_text(self, text, code_page):
        """Text converted to code_page. This does not switch the printer's code table: send
        ESC t n for that code page first."""
        result = self._library.SendStringW(self.kind, self._handle(), text, code_page)
        return self._checked("SendStringW", result, len(text) > 0)

    def send_hex(self, hex_text):
        """Bytes written as hex text, such as "1B 40" or "1b40\\r\\n1D5601"."""
        result = self._library.SendHexByStringA(self.kind, self._handle(), hex_text)
        detail = hex_text_fault(hex_text) if result == HEX_NO_BYTES else None
        return self._checked("SendHexByStringA", result, detail=detail)

    def cut(self, partial=False):
        """GS V: a full cut, or a partial one."""
        result = self._library.SendCmd_CutPaper(self.kind, self._handle(), 1 if partial else 0)
        self._checked("SendCmd_CutPaper", result)

    def feed(self, count=1):
        """count line feeds (1 to 100)."""
        self._checked("SendCmd_LineFeed", self._library.SendCmd_LineFeed(self.kind, self._handle(), count))

    def request_status(self, n=1, timeout=1.0):
        """Sends the real-time status request DLE EOT n and waits for its one byte; None when none
        came within timeout seconds."""
        self.write(bytes([0x10, 0x04, n]))
        deadline = time.monotonic() + timeout
        while True:
            reply = self.read(1)
            if reply:
                return reply[0]
            if time.monotonic() >= deadline:
                return None
            time.sleep(0.01)

    def _ask(self, call, timeout_ms):
        record = MoxPrinterStatus()
        result = getattr(self._library, call)(self.kind, self._handle(), timeout_ms, record)
        if result < 0:
            raise error_for(call, result, self.kind)
        return result, PrinterStatus.from_record(record)

    def query_status(self, timeout_ms=1000):
        """Asks DLE EOT 1 to 4: a PrinterStatus. Raises NoAnswerError when the printer did not
        answer them all within timeout_ms, PortFailedError when the port failed."""
        return self._read_status("QueryPrinterStatus", timeout_ms)

    def read_automatic_status(self, timeout_ms=1000):
        """The next automatic status block (after GS a n asked for them): a PrinterStatus."""
        return self._read_status("ReadAutomaticStatus", timeout_ms)

    def _read_status(self, call, timeout_ms):
        result, status = self._ask(call, timeout_ms)
        if result != REPLY_READ:
            raise MoxPrinterError(call, result, self.kind)
        return status

    def confirm_printed(self, timeout_ms=10000):
        """Waits until the printer confirms that everything sent so far has been printed, or
        reports why not: a Confirmation. Call it once a whole job has been sent."""
        result, status = self._ask("ConfirmPrinted", timeout_ms)
        if result not in set(ConfirmOutcome):
            raise MoxPrinterError("ConfirmPrinted", result, self.kind)
        return Confirmation(result, status)


class NetworkPrinter(Port):
    """A TCP printer (raw port 9100 for most)."""

    kind = PortKind.NET
    _reader, _writer, _closer = "ReadFromNetPort", "WriteToNetPort", "CloseNetPor"

    def __init__(self, host, port=9100, timeout_ms=3000):
        library = load()
        ip = int.from_bytes(socket.inet_aton(socket.gethostbyname(host)), "big")
        if library.InitNetSev() == 0:
            raise MoxPrinterError("InitNetSev", 0, self.kind)
        super().__init__("ConnectNetPort", library.ConnectNetPort(ip, port, timeout_ms))

    def _closed(self):
        load().CloseNetServ()

    _failed_open = _closed

    def read(self, count):
        buffer = bytearray(count)
        result = self._library.ReadFromNetPort(self._handle(), buffer, count)
        if result == NET_NO_DATA:
            return b""
        return bytes(buffer[: self._checked("ReadFromNetPort", result)])


class SerialPort(Port):
    """A COM port: parity 0-4 (none, odd, even, mark, space), dtr_control 0-2 (off, on,
    handshake), stop_bits 0-2 (1, 1.5, 2)."""

    kind = PortKind.COM
    _reader, _writer, _closer = "ReadCom", "WriteCom", "CloseCom"

    def __init__(self, name, baud_rate=9600, parity=0, byte_size=8, dtr_control=1, stop_bits=0):
        handle = load().OpenComW(name, baud_rate, parity, byte_size, dtr_control, stop_bits)
        super().__init__("OpenComW", handle)


class ParallelPort(Port):
    kind = PortKind.LPT
    _reader, _writer, _closer = "ReadLpt", "WriteLpt", "CloseLpt"

    def __init__(self, name):
        super().__init__("OpenLptW", load().OpenLptW(name))


class UsbPrinter(Port):
    """The first USB printer of a vendor OpenUsb knows, or the device with vid and pid."""

    kind = PortKind.USB
    _reader, _writer, _closer = "ReadUsb", "WriteUsb", "CloseUsb"

    def __init__(self, vid=None, pid=None):
        if vid is None:
            super().__init__("OpenUsb", load().OpenUsb())
        else:
            super().__init__("OpenUsbEx", load().OpenUsbEx(vid, pid))

    def write(self, data):
        data = bytes(data)
        result = self._library.WriteUsb(self._handle(), data, len(data))
        # Anything but the whole count is a failure: a positive result is an error number.
        if result != len(data):
            raise MoxPrinterError("WriteUsb", result, self.kind)
        return result
