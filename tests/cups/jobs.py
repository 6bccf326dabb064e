"""The jobs the backend's tests and benchmark print: plain receipts, and raster images that the
virtual printer takes as fast as they arrive."""


def text_job(marker, lines=40):
    """A receipt of plain text that holds none of the status request bytes, ended by a cut."""
    body = b"".join(b"%s line %04d of the receipt\n" % (marker.encode(), n) for n in range(lines))
    return b"\x1b@" + body + b"\n\n\n\x1dV\x01"


def raster_block(size):
    """size bytes of one raster image, GS v 0 576 dots across, and line feeds after it: the
    virtual printer shows it as one line, however large."""
    width = 72
    height = (size - 8) // width
    header = b"\x1dv0\x00" + width.to_bytes(2, "little") + height.to_bytes(2, "little")
    dots = (bytes(range(256)) * (width * height // 256 + 1))[: width * height]
    return header + dots + b"\n" * (size - 8 - width * height)
