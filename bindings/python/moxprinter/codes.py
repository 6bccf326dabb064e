"""The port kinds and the named results of MoxPrinterDll.h (MOX_ dropped from each name)."""

import enum


class PortKind(enum.IntEnum):
    """The kind argument of the Send* calls."""

    USB = 1
    COM = 2
    NET = 3
    LPT = 4


class Condition(enum.IntFlag):
    """What a printer reports of itself: the bits of a status's conditions."""

    ONLINE = 0x001
    DRAWER_SIGNAL = 0x002  # the drawer connector's pin 3 is high
    COVER_OPEN = 0x004
    PAPER_FED_BY_BUTTON = 0x008
    ERROR = 0x010  # an error stops printing
    PAPER_NEAR_END = 0x020
    PAPER_OUT = 0x040
    CUTTER_ERROR = 0x080  # recovered from with DLE ENQ 1 or 2
    UNRECOVERABLE_ERROR = 0x100
    RECOVERABLE_ERROR = 0x200  # clears by itself, as a head cooling down


class ConfirmOutcome(enum.IntEnum):
    """What ConfirmPrinted learnt of the job sent before it."""

    PRINTED = 1
    NOT_PRINTED = 2  # the status says why
    UNKNOWN = 3  # the printer answered nothing in time
    CONNECTION_LOST = 4  # the port failed or closed before the answer
    NO_PROCESS_ID = 5  # status answers, no fault, but no process ID in time


COM_OPEN_FAILED = -1
COM_NO_TIMEOUT_MEMORY = -2
COM_NO_SETTINGS_MEMORY = -3
COM_BAD_BYTE_SIZE = -12
COM_BAD_PARITY = -13
COM_BAD_DTR_CONTROL = -14
COM_BAD_STOP_BITS = -15
COM_WRITE_FAILED = -10

LPT_OPEN_FAILED = -1
LPT_WRITE_FAILED = -2

NET_NO_SOCKET = -1
NET_NOT_NONBLOCKING = -2
NET_TIMED_OUT = -3
NET_SELECT_FAILED = -4
NET_INVALID_HANDLE = -2
NET_WRITE_FAILED = -1
NET_NO_DATA = -1
NET_NOT_STARTED = -1
NET_NOT_CONNECTED = -2
NET_SEND_FAILED = -3

USB_NOT_FOUND = -1
USB_NO_DEVICE_PATH = -2
USB_NO_INTERFACE_LIST = -3
USB_OPEN_FAILED = -4
USB_INVALID_HANDLE = -1
USB_BAD_VENDOR_ID = -1
USB_BAD_PRODUCT_ID = -2
USB_ID_CUT_TO_16_BITS = -3
USB_WRITE_OPEN_FAILED = -4
USB_WRITE_FAILED = -10

KIND_UNKNOWN = -3
HEX_NO_BUFFER = -1
HEX_NO_BYTES = -2
TEXT_NO_BUFFER = -4
FEED_NO_BUFFER = -4

REPLY_READ = 0
REPLY_NO_STATUS = -20
REPLY_BAD_HANDLE = -21
REPLY_BAD_TIMEOUT = -22
REPLY_NO_ANSWER = -23
REPLY_PORT_FAILED = -24
