"""The exports of MoxReceipt with their argument types, and the loading of the library.

Receipt text goes out as UTF-8 (the library's narrow text), an image file's path in the
file-system's encoding. The image, QR code, PDF417 and barcode calls are newer than the rest: a
library without them still loads, and only those calls fail (see OPTIONAL).
"""

import ctypes
from typing import Any, Dict, FrozenSet, Optional, Sequence, Tuple, Union
from ctypes import POINTER, c_char_p, c_int32, c_uint16, c_uint32, c_void_p

from ._library import _WINDOWS, AnsiText, InBytes, OutBytes, Utf16Text, load, open_library


class Utf8Text:
    """str as NUL-terminated UTF-8; bytes go as they are."""

    @classmethod
    def from_param(cls, value: Union[str, bytes, None]) -> ctypes.c_char_p:
        if isinstance(value, str):
            value = value.encode("utf-8")
        return ctypes.c_char_p(value)


# The opaque builder, and the place MoxReceiptCreate puts a new one.
Builder = c_void_p
BuilderOut = POINTER(c_void_p)
SizeOut = POINTER(c_uint32)


class Widths:
    """A sequence of ints as the uint32_t array the library reads."""

    @classmethod
    def from_param(cls, values: Sequence[int]) -> "ctypes.Array[c_uint32]":
        return (c_uint32 * len(values))(*values)


class Alignments:
    """A sequence of ints as the int32_t array the library reads."""

    @classmethod
    def from_param(cls, values: Sequence[int]) -> "ctypes.Array[c_int32]":
        return (c_int32 * len(values))(*[int(value) for value in values])


class Utf8Cells:
    """A sequence of str or UTF-8 bytes (None for an empty cell) as the array of texts a row is."""

    @classmethod
    def from_param(cls, cells: Sequence[Union[str, bytes, None]]) -> "ctypes.Array[c_char_p]":
        encoded = [cell if cell is None or isinstance(cell, bytes) else str(cell).encode("utf-8") for cell in cells]
        return (c_char_p * len(encoded))(*encoded)


class Utf16Cells:
    """A sequence of str (None for an empty cell) as the array of UTF-16 texts a row is."""

    @classmethod
    def from_param(cls, cells: Sequence[Optional[str]]) -> Any:
        texts = [None if cell is None else Utf16Text.from_param(cell) for cell in cells]
        array = (POINTER(c_uint16) * len(texts))(*[ctypes.cast(text, POINTER(c_uint16)) for text in texts])
        array.texts = texts  # the buffers live as long as the array
        return array


u32 = c_uint32
i32 = c_int32

# name: (result, argument types), in the order of MoxReceipt.h.
DECLARATIONS: Dict[str, Tuple[Any, Tuple[Any, ...]]] = {
    "MoxReceiptCreate": (i32, (Utf8Text, BuilderOut)),
    "MoxReceiptDestroy": (i32, (Builder,)),
    "MoxReceiptReset": (i32, (Builder,)),
    "MoxReceiptLastError": (c_char_p, (Builder,)),
    "MoxReceiptSetStyle": (i32, (Builder, u32)),
    "MoxReceiptSetSize": (i32, (Builder, u32, u32)),
    "MoxReceiptSetAlignment": (i32, (Builder, i32)),
    "MoxReceiptAddText": (i32, (Builder, Utf8Text)),
    "MoxReceiptAddTextW": (i32, (Builder, Utf16Text)),
    "MoxReceiptSetTextDrawing": (i32, (Builder, i32)),
    "MoxReceiptSetColumns": (i32, (Builder, u32, Widths, Alignments)),
    "MoxReceiptAddRow": (i32, (Builder, Utf8Cells)),
    "MoxReceiptAddRowW": (i32, (Builder, Utf16Cells)),
    "MoxReceiptAddRule": (i32, (Builder, i32)),
    "MoxReceiptFeed": (i32, (Builder, u32)),
    "MoxReceiptCut": (i32, (Builder, i32)),
    "MoxReceiptOpenDrawer": (i32, (Builder, u32, u32, u32)),
    "MoxReceiptAddRaw": (i32, (Builder, InBytes, u32)),
    "MoxReceiptAddImageFile": (i32, (Builder, AnsiText, u32, i32)),
    "MoxReceiptAddImageData": (i32, (Builder, InBytes, u32, u32, i32)),
    "MoxReceiptAddImageGrey": (i32, (Builder, InBytes, u32, u32, u32, u32, i32)),
    "MoxReceiptAddQrCode": (i32, (Builder, Utf8Text, u32, i32)),
    "MoxReceiptAddPdf417": (i32, (Builder, Utf8Text, u32, u32)),
    "MoxReceiptAddBarcode": (i32, (Builder, i32, Utf8Text, u32, u32, i32)),
    "MoxReceiptGetBytes": (i32, (Builder, OutBytes, u32, SizeOut)),
    "MoxReceiptPrint": (i32, (Builder, i32, u32)),
}

# Calls a library built before images and symbols lacks; the rest are there in every release.
OPTIONAL: FrozenSet[str] = frozenset({
    "MoxReceiptAddImageFile",
    "MoxReceiptAddImageData",
    "MoxReceiptAddImageGrey",
    "MoxReceiptAddQrCode",
    "MoxReceiptAddPdf417",
    "MoxReceiptAddBarcode",
})

LIBRARY_NAME = "MoxReceipt.dll" if _WINDOWS else "libMoxReceipt.so"
_loaded: Optional[ctypes.CDLL] = None


def load_receipt(path: Optional[str] = None) -> ctypes.CDLL:
    """MoxReceipt with every export it has declared; loaded once, from path when given, else
    from MOXRECEIPT_LIBRARY, beside this package, or the loader's path. A missing optional call
    is left out of the library's attributes: hasattr(library, name) tells."""
    global _loaded
    if _loaded is not None and path is None:
        return _loaded
    # MoxReceipt prints through MoxPrinterDll: loading this one first makes the loader reuse it,
    # so that both share the ports this package opened.
    load()
    library = open_library("MoxReceipt", LIBRARY_NAME, "MOXRECEIPT_LIBRARY", path)
    for name, (result, arguments) in DECLARATIONS.items():
        try:
            function = getattr(library, name)
        except AttributeError:
            if name in OPTIONAL:
                continue
            raise
        function.restype = result
        function.argtypes = arguments
    _loaded = library
    return library
