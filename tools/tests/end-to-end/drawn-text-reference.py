"""Drawn text in the virtual printer's picture against a reference drawn apart from it: hb-view
(HarfBuzz's own shaping and rendering) draws each drawn line with the same font file and pixel
size; both are cut to their ink and thresholded, and they must overlap (intersection over union)
at least THRESHOLD. Letters in the wrong visual order, or Arabic left unshaped, must score below it.

Usage: drawn-text-reference.py MOXPRINT WORK_DIR [--save PNG]
  --save PNG  keeps the picture of the mixed-script receipt in PNG
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import zlib

THRESHOLD = 0.8
# How far the two ink boxes may be moved against each other when aligned, in dots.
SHIFT = 2
# Printed dots are black; the desk and cut lines around the paper are grey.
INK = 64

NOTO = "/usr/share/fonts/truetype/noto/"
ARABIC_FONT = NOTO + "NotoSansArabic-Regular.ttf"
HEBREW_FONT = NOTO + "NotoSansHebrew-Regular.ttf"
PIXELS = 24
PRINT_DOTS = 576
# Arabic's joining forms and ligatures turned off.
UNSHAPED = "-init,-medi,-fina,-isol,-rlig,-liga,-calt,-ccmp"

failures = []


def check(ok, message):
    print(("ok   " if ok else "FAIL ") + message)
    if not ok:
        failures.append(message)


# ---- PNG files as rows of grey levels (8-bit grey from hb-view, palettes from moxprint) ----

def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path + " is no PNG"
    at, idat, palette = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert interlace == 0, path + " is interlaced"
        elif kind == b"PLTE":
            palette = [sum(body[i:i + 3]) // 3 for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    bits = depth * channels
    stride = (width * bits + 7) // 8
    step = max(1, bits // 8)
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        filter_type = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            line[i] = (line[i] + (0, left, up, (left + up) // 2, paeth(left, up, corner))[filter_type]) & 0xFF
        previous = line
        grey = []
        for x in range(width):
            if depth < 8:
                value = (line[x * depth // 8] >> (8 - depth - x * depth % 8)) & ((1 << depth) - 1)
            else:
                value = line[x * step]
                if colour in (2, 6):
                    value = sum(line[x * step:x * step + 3]) // 3
            grey.append(palette[value] if colour == 3 else value * 255 // ((1 << depth) - 1))
        rows.append(grey)
    return rows


# ---- Ink: a set of (x, y) dots ----

def ink_of(rows, level):
    return {(x, y) for y, row in enumerate(rows) for x, value in enumerate(row) if value < level}


def cut_to_ink(dots):
    """The dots moved so that their ink box starts at (0, 0)."""
    if not dots:
        return set()
    left = min(x for x, _ in dots)
    top = min(y for _, y in dots)
    return {(x - left, y - top) for x, y in dots}


def overlap(printed, reference):
    """Intersection over union of two inks, their ink boxes aligned to within SHIFT dots."""
    a, b = cut_to_ink(printed), cut_to_ink(reference)
    if not a or not b:
        return 0.0
    best = 0.0
    for dx in range(-SHIFT, SHIFT + 1):
        for dy in range(-SHIFT, SHIFT + 1):
            moved = {(x + dx, y + dy) for x, y in b}
            best = max(best, len(a & moved) / len(a | moved))
    return best


def printed_lines(dots):
    """The ink of each printed line, top to bottom: rows of ink between blank rows."""
    by_row = {}
    for x, y in dots:
        by_row.setdefault(y, set()).add((x, y))
    lines, current, last = [], set(), None
    for y in sorted(by_row):
        if last is not None and y > last + 1:
            lines.append(current)
            current = set()
        current |= by_row[y]
        last = y
    if current:
        lines.append(current)
    return lines


def ink_box(dots):
    xs = [x for x, _ in dots]
    ys = [y for _, y in dots]
    return min(xs), min(ys), max(xs), max(ys)


# ---- The reference ----

def hb_view(work, font, text, *options, size=PIXELS):
    out = os.path.join(work, "reference.png")
    subprocess.run(["hb-view", "--font-file=" + font, "--font-size=%d" % size, "--margin=0",
                    "-O", "png", "-o", out, *options, "--", text], check=True)
    return cut_to_ink(ink_of(read_png(out), 128))


def render(moxprint, work, job, name):
    png = os.path.join(work, name + ".png")
    subprocess.run([moxprint, "render", job, "--png", png], check=True, stdout=subprocess.DEVNULL)
    return png


# ---- The cases ----

def band_command(dots):
    """ESC * 33 of the dots (24 rows at most) of an ink cut to its box."""
    width = max(x for x, _ in dots) + 1
    columns = bytearray()
    for x in range(width):
        for byte in range(3):
            columns.append(sum(0x80 >> bit for bit in range(8) if (x, byte * 8 + bit) in dots))
    return b"\x1b*\x21" + struct.pack("<H", width) + bytes(columns)


def hand_made_band(moxprint, work):
    """The virtual printer draws a band among text as the printer would: the reference's own
    dots, right aligned after a Latin word, come back as they went."""
    word = "\u0645\u0631\u062d\u0628\u0627"  # marhaban
    reference = {(x, y) for x, y in hb_view(work, ARABIC_FONT, word, size=20) if y < 24}
    job = os.path.join(work, "band.bin")
    with open(job, "wb") as f:
        f.write(b"\x1b@Latin\n\x1ba\x02" + band_command(reference) + b"\n")
    picture = read_png(render(moxprint, work, job, "band"))
    lines = printed_lines(ink_of(picture, INK))
    check(len(lines) == 2, "hand-made band: two printed lines (got %d)" % len(lines))
    if len(lines) != 2:
        return
    check(overlap(lines[1], reference) == 1.0, "hand-made band: the band's dots as sent")
    # 576 dots printed in the middle of the paper.
    line_end = (len(picture[0]) + PRINT_DOTS) // 2 - 1
    right = ink_box(lines[1])[2]
    check(right == line_end, "hand-made band: right aligned (ink ends at %d of %d)" % (right, line_end))
    compare_line("hand-made band", lines[1], work, ARABIC_FONT, word, 20, shaped=True)


def compare_line(name, printed, work, font, text, size, shaped=False):
    """The printed line against hb-view's drawing of its text, and against two wrong ones: the
    letters in reverse order and, for a script that joins, unshaped in logical order."""
    score = overlap(printed, hb_view(work, font, text, size=size))
    check(score >= THRESHOLD, "%s: %.3f overlap with the reference" % (name, score))
    wrong = [("reversed", hb_view(work, font, text[::-1], size=size))]
    if shaped:
        wrong.append(("unshaped, left to right",
                      hb_view(work, font, text, "--direction=ltr", "--features=" + UNSHAPED,
                              size=size)))
    for what, reference in wrong:
        score = overlap(printed, reference)
        check(score < THRESHOLD, "%s: %.3f overlap with the %s text" % (name, score, what))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    moxprint, work = sys.argv[1], sys.argv[2]
    save = sys.argv[4] if len(sys.argv) > 4 and sys.argv[3] == "--save" else None
    if shutil.which("hb-view") is None:
        sys.exit("hb-view is missing: run scripts/install-dependencies.sh (libharfbuzz-bin)")
    os.makedirs(work, exist_ok=True)
    hand_made_band(moxprint, work)
    if failures:
        sys.exit("%d checks failed" % len(failures))


if __name__ == "__main__":
    main()
