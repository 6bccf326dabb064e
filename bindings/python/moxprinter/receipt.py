"""Receipt: an ESC/POS job built in memory by MoxReceipt for a printer profile, then printed on a
port of this package or taken as bytes.

    with moxprinter.Receipt() as receipt:
        receipt.text("MOX CAFÉ", bold=True, size=2, align=Align.CENTRE)
        receipt.columns((20, 8), (Align.LEFT, Align.RIGHT))
        receipt.row("Crème brûlée", "4,50 €")
        receipt.cut(partial=True)
        receipt.print_to(printer)
"""

import ctypes
import enum
import os
from typing import TYPE_CHECKING, Optional, Sequence, Tuple, Union

from ._receipt_library import load_receipt

if TYPE_CHECKING:
    from .ports import Port

Picture = Union[str, "os.PathLike[str]", bytes, bytearray, memoryview]


class Style(enum.IntFlag):
    """Style bits for Receipt.style() (0 is plain text in font A)."""

    BOLD = 0x01
    UNDERLINE = 0x02
    DOUBLE_UNDERLINE = 0x04
    REVERSE = 0x08
    FONT_B = 0x10
    UPSIDE_DOWN = 0x20


class Align(enum.IntEnum):
    LEFT = 0
    CENTRE = 1
    RIGHT = 2


class Rule(enum.IntEnum):
    SINGLE = 1
    DOUBLE = 2


class Cut(enum.IntEnum):
    FULL = 0
    PARTIAL = 1


class Dither(enum.IntEnum):
    FLOYD_STEINBERG = 0
    ATKINSON = 1
    ORDERED = 2
    THRESHOLD = 3


class QrLevel(enum.IntEnum):
    L = 0
    M = 1
    Q = 2
    H = 3


class Barcode(enum.IntEnum):
    UPC_A = 0
    UPC_E = 1
    EAN13 = 2
    EAN8 = 3
    CODE39 = 4
    ITF = 5
    CODABAR = 6
    CODE93 = 7
    CODE128 = 8


class Digits(enum.IntEnum):
    """Where a barcode's human-readable digits go."""

    BELOW = 0
    NONE = 1
    ABOVE = 2
    BOTH = 3


class ReceiptResult(enum.IntEnum):
    """The results of the MoxReceipt calls."""

    OK = 0
    NO_BUILDER = -1
    NULL_ARGUMENT = -2
    UNKNOWN_PROFILE = -3
    BAD_SIZE = -4
    BAD_VALUE = -5
    BAD_TEXT = -6
    BUFFER_TOO_SMALL = -7
    NOT_SUPPORTED = -8
    BAD_KIND = -9
    PORT_FAILED = -10
    NO_MEMORY = -11
    NO_COLUMNS = -12
    NO_FILE = -13
    BAD_IMAGE = -14
    BAD_DATA = -15
    TOO_LONG = -16


class MoxReceiptError(Exception):
    """A MoxReceipt call that failed: .call, .code (a ReceiptResult when the library's own) and
    .words, what the library said of it."""

    def __init__(self, call: str, code: int, words: str) -> None:
        try:
            self.code: Union[ReceiptResult, int] = ReceiptResult(code)
        except ValueError:
            self.code = code
        self.call = call
        self.words = words
        name = self.code.name if isinstance(self.code, ReceiptResult) else str(code)
        super().__init__("%s failed: %s (%d)%s" % (call, name, code, ": " + words if words else ""))


class Receipt:
    """One receipt builder; close() or leaving the with block frees it."""

    def __init__(self, profile: Optional[str] = None) -> None:
        """A builder for the named printer profile; None is the generic printer."""
        self._library = load_receipt()
        self._builder: Optional[int] = None
        created = ctypes.c_void_p()
        result = self._library.MoxReceiptCreate(profile, ctypes.byref(created))
        if result != ReceiptResult.OK:
            raise MoxReceiptError("MoxReceiptCreate", result, self._library.MoxReceiptLastError(None).decode())
        self._builder = created.value
        self._style = Style(0)
        self._size = (1, 1)
        self._align = Align.LEFT
        self._columns = 0

    def __enter__(self) -> "Receipt":
        return self

    def __exit__(self, *exception: object) -> None:
        self.close()

    def __del__(self) -> None:
        self.close()

    def close(self) -> None:
        if getattr(self, "_builder", None) is not None:
            self._library.MoxReceiptDestroy(self._builder)
            self._builder = None

    def _call(self, name: str, *arguments: object) -> int:
        if self._builder is None:
            raise ValueError("the receipt is closed")
        function = getattr(self._library, name, None)
        if function is None:
            raise MoxReceiptError(name, ReceiptResult.NOT_SUPPORTED, "this MoxReceipt library has no " + name)
        result = function(self._builder, *arguments)
        if result < 0:
            raise MoxReceiptError(name, result, self._library.MoxReceiptLastError(self._builder).decode())
        return result

    # ---- Styles, sizes, alignment: they hold for what follows ----

    def style(self, bits: Style = Style(0)) -> "Receipt":
        self._call("MoxReceiptSetStyle", int(bits))
        self._style = Style(bits)
        return self

    def size(self, width: int = 1, height: Optional[int] = None) -> "Receipt":
        """Character width and height, 1 to 8 times; height defaults to width."""
        height = width if height is None else height
        self._call("MoxReceiptSetSize", width, height)
        self._size = (width, height)
        return self

    def align(self, alignment: Align) -> "Receipt":
        self._call("MoxReceiptSetAlignment", int(alignment))
        self._align = Align(alignment)
        return self

    def text_drawing(self, enabled: bool) -> "Receipt":
        """Drawing of text no code table holds (on from the start and after reset); off, such
        characters print as '?'."""
        self._call("MoxReceiptSetTextDrawing", 1 if enabled else 0)
        return self

    def reset(self) -> "Receipt":
        """Empties the job; styles, size, alignment and columns start again."""
        self._call("MoxReceiptReset")
        self._style, self._size, self._align = Style(0), (1, 1), Align.LEFT
        self._columns = 0
        return self

    def text(self, text: str, *, bold: bool = False, underline: bool = False, font_b: bool = False,
             size: Union[int, Tuple[int, int], None] = None, align: Optional[Align] = None) -> int:
        """Whole lines of text; the keywords hold for this text only, the setters' values come
        back after it. Returns how many characters printed as '?'."""
        extra = (Style.BOLD if bold else 0) | (Style.UNDERLINE if underline else 0) | (Style.FONT_B if font_b else 0)
        with self._for_this(Style(self._style | extra), size, align):
            return self._call("MoxReceiptAddText", text)

    def _for_this(self, style: Style, size: Union[int, Tuple[int, int], None], align: Optional[Align]) -> "_Held":
        sizes = (size, size) if isinstance(size, int) else size
        return _Held(self, style, sizes, align)

    # ---- Tables ----

    def columns(self, widths: Sequence[int], alignments: Optional[Sequence[Align]] = None) -> "Receipt":
        """Column widths in characters (one space between neighbours), each aligned left unless
        alignments say otherwise."""
        alignments = alignments if alignments is not None else [Align.LEFT] * len(widths)
        if len(alignments) != len(widths):
            raise ValueError("%d widths but %d alignments" % (len(widths), len(alignments)))
        self._call("MoxReceiptSetColumns", len(widths), widths, alignments)
        self._columns = len(widths)
        return self

    def row(self, *cells: Optional[str]) -> int:
        """One table row, a cell a column (None for an empty one); returns the '?' count."""
        # The library reads a cell for each column: fewer would have it read past the array.
        if self._columns and len(cells) != self._columns:
            raise ValueError("%d cells for %d columns" % (len(cells), self._columns))
        return self._call("MoxReceiptAddRow", cells)

    # ---- Rules, paper, drawer, raw bytes ----

    def rule(self, kind: Rule = Rule.SINGLE) -> "Receipt":
        self._call("MoxReceiptAddRule", int(kind))
        return self

    def feed(self, lines: int = 1) -> "Receipt":
        self._call("MoxReceiptFeed", lines)
        return self

    def cut(self, partial: bool = False) -> "Receipt":
        self._call("MoxReceiptCut", int(Cut.PARTIAL if partial else Cut.FULL))
        return self

    def drawer(self, pin: int = 2, on_ms: int = 100, off_ms: int = 100) -> "Receipt":
        self._call("MoxReceiptOpenDrawer", pin, on_ms, off_ms)
        return self

    def raw(self, data: Union[bytes, bytearray, memoryview]) -> "Receipt":
        self._call("MoxReceiptAddRaw", data, len(data))
        return self

    # ---- Images and symbols ----

    def image(self, picture: Picture, width: int = 0, dither: Dither = Dither.FLOYD_STEINBERG) -> "Receipt":
        """A PNG or JPEG, from a path or its bytes, width dots across (0: its own width)."""
        if isinstance(picture, (bytes, bytearray, memoryview)):
            self._call("MoxReceiptAddImageData", picture, len(picture), width, int(dither))
        else:
            self._call("MoxReceiptAddImageFile", os.fspath(picture), width, int(dither))
        return self

    def image_grey(self, pixels: Union[bytes, bytearray, memoryview], width: int, height: int,
                   stride: Optional[int] = None, width_dots: int = 0,
                   dither: Dither = Dither.FLOYD_STEINBERG) -> "Receipt":
        """8-bit grey pixels (0 black, 255 white), row after row, stride bytes apart."""
        stride = width if stride is None else stride
        if len(pixels) < stride * (height - 1) + width:
            raise ValueError("%d bytes hold no %d x %d picture of stride %d" % (len(pixels), width, height, stride))
        self._call("MoxReceiptAddImageGrey", pixels, width, height, stride, width_dots, int(dither))
        return self

    def qr(self, data: str, module: int = 6, level: QrLevel = QrLevel.M) -> "Receipt":
        self._call("MoxReceiptAddQrCode", data, module, int(level))
        return self

    def pdf417(self, data: str, module: int = 3, level: int = 2) -> "Receipt":
        self._call("MoxReceiptAddPdf417", data, module, level)
        return self

    def barcode(self, kind: Barcode, data: str, module: int = 2, height: int = 80,
                digits: Digits = Digits.BELOW) -> "Receipt":
        self._call("MoxReceiptAddBarcode", int(kind), data, module, height, int(digits))
        return self

    # ---- The job ----

    def bytes(self) -> bytes:
        size = ctypes.c_uint32()
        self._call("MoxReceiptGetBytes", None, 0, ctypes.byref(size))
        buffer = bytearray(size.value)
        self._call("MoxReceiptGetBytes", buffer, len(buffer), ctypes.byref(size))
        return bytes(buffer)

    def print_to(self, port: "Port") -> None:
        """Sends the whole job to an open port of this package; the job stays here."""
        self._call("MoxReceiptPrint", int(port.kind), port._handle())


class _Held:
    """Sets a style, size and alignment for one call, then puts the receipt's own back."""

    def __init__(self, receipt: Receipt, style: Style, size: Optional[Tuple[int, int]], align: Optional[Align]):
        self._receipt = receipt
        self._wanted = (style, size or receipt._size, receipt._align if align is None else align)
        self._before = (receipt._style, receipt._size, receipt._align)

    def _apply(self, state: Tuple[Style, Tuple[int, int], Align]) -> None:
        style, size, align = state
        if style != self._receipt._style:
            self._receipt.style(style)
        if size != self._receipt._size:
            self._receipt.size(*size)
        if align != self._receipt._align:
            self._receipt.align(align)

    def __enter__(self) -> None:
        self._apply(self._wanted)

    def __exit__(self, *exception: object) -> None:
        self._apply(self._before)
