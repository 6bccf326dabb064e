"""Drawn text in the virtual printer's picture against a reference drawn apart from it: hb-view
(HarfBuzz's own shaping and rendering) draws each drawn line with the same font file and pixel
size; both are thresholded and cut to their ink, and they must overlap (intersection over union,
tolerant of hinting) at least THRESHOLD. Letters in the wrong visual order, or Arabic left
unshaped, must score below it.

Usage: drawn-text-reference.py MOXPRINT WORK_DIR [--save PNG]
  --save PNG  keeps the picture of the mixed-script receipt in PNG
"""
import json
import os
import shutil
import struct
import subprocess
import sys

from png_rows import read_png

# Measured: the right drawings 0.80 to 0.89, the reversed and unshaped ones 0.30 to 0.68.
THRESHOLD = 0.75
# How far the two ink boxes may be moved against each other when aligned, in dots.
SHIFT = 2
# Printed dots are black; the desk and cut lines around the paper are grey.
INK = 64

# The fonts the receipt library draws these scripts in (Debian's fonts-noto-core and
# fonts-noto-cjk), all at the size at which the first font's ascender to descender spans a line
# of Font A, and smaller where a line's letters would not fit in it.
NOTO = "/usr/share/fonts/truetype/noto/"
FIRST_FONT = NOTO + "NotoSans-Regular.ttf"
ARABIC_FONT = NOTO + "NotoSansArabic-Regular.ttf"
HEBREW_FONT = NOTO + "NotoSansHebrew-Regular.ttf"
CJK_FONT = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
LINE_DOTS = 24
# The default profile's print line, and that of a job of bytes (80 mm paper).
PRINT_DOTS = 512
BYTES_JOB_PRINT_DOTS = 576

# The mixed-script receipt: each line's text and the font it is drawn in (None: printed from a
# code table), and whether its letters join.
ARABIC = "\u0645\u0631\u062d\u0628\u0627 \u0628\u0643\u0645"  # marhaban bikum
RECEIPT = [
    ("Latin", "Mixed scripts", None, False),
    ("Arabic", ARABIC, ARABIC_FONT, True),
    ("Hebrew", "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd", HEBREW_FONT, False),
    ("Chinese", "\u4e2d\u6587\u6536\u636e", CJK_FONT, False),
    ("Japanese", "\u6771\u4eac\u306e\u30ec\u30b7\u30fc\u30c8", CJK_FONT, False),
]
RIGHT_TO_LEFT = ("Arabic", "Hebrew")
# Ink may stop short of the line's end by a letter's side bearing.
BEARING = 4
# Arabic's joining forms and ligatures turned off.
UNSHAPED = "-init,-medi,-fina,-isol,-rlig,-liga,-calt,-ccmp"

failures = []


def check(ok, message):
    print(("ok   " if ok else "FAIL ") + message)
    if not ok:
        failures.append(message)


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


def box_size(dots):
    return max(x for x, _ in dots) + 1, max(y for _, y in dots) + 1


def fitted(reference, box):
    """The reference's ink stretched to a box a few dots larger or smaller: the library's
    hinted glyphs put stems on whole dots, where hb-view's stay where the outline has them."""
    (width, height), (to_width, to_height) = box_size(reference), box
    def source(x, y):
        return int((x + 0.5) * width / to_width), int((y + 0.5) * height / to_height)
    return {(x, y) for y in range(to_height) for x in range(to_width) if source(x, y) in reference}


def thickened(dots):
    """Each dot and its eight neighbours: strokes one dot wide match one dot off."""
    return {(x + dx, y + dy) for x, y in dots for dx in (-1, 0, 1) for dy in (-1, 0, 1)}


def likeness(printed, reference):
    """The overlap of a printed line and its reference, tolerant of hinting: the reference
    fitted to the printed ink box, and both thickened by a dot."""
    a, b = cut_to_ink(printed), cut_to_ink(reference)
    if not a or not b:
        return 0.0
    return overlap(thickened(a), thickened(fitted(b, box_size(a))))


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

def vertical_metrics(font):
    """Units per em, ascender and descender of the first face: from its head and hhea tables
    (the OS/2 ones where the font asks for its typographic metrics)."""
    with open(font, "rb") as f:
        data = f.read()
    base = struct.unpack(">I", data[12:16])[0] if data[:4] == b"ttcf" else 0
    tables = {}
    for i in range(struct.unpack(">H", data[base + 4:base + 6])[0]):
        tag, _, offset, _ = struct.unpack(">4sIII", data[base + 12 + 16 * i:base + 28 + 16 * i])
        tables[tag] = offset
    head, hhea, os2 = tables[b"head"], tables[b"hhea"], tables[b"OS/2"]
    units = struct.unpack(">H", data[head + 18:head + 20])[0]
    ascender, descender = struct.unpack(">hh", data[hhea + 4:hhea + 8])
    if struct.unpack(">H", data[os2 + 62:os2 + 64])[0] & 0x80:
        ascender, descender = struct.unpack(">hh", data[os2 + 68:os2 + 72])
    return units, ascender, descender


def drawn_size(work, font, text):
    """The pixel size the library draws the text at, in 64ths as it rounds it."""
    units, ascender, descender = vertical_metrics(FIRST_FONT)
    em = int(64 * LINE_DOTS * units / (ascender - descender))
    # Every dot the outlines touch, as the glyphs' extents that the library fits in the line.
    reach = box_size(hb_view(work, font, text, size=em / 64, level=255))[1]
    if reach > LINE_DOTS:
        em = em * LINE_DOTS // reach
    return em / 64


def hb_view(work, font, text, *options, size, level=128):
    out = os.path.join(work, "reference.png")
    subprocess.run(["hb-view", "--font-file=" + font, "--font-size=%s" % size, "--margin=0",
                    "-O", "png", "-o", out, *options, "--", text], check=True)
    return cut_to_ink(ink_of(read_png(out), level))


def render(moxprint, work, name, *job):
    png = os.path.join(work, name + ".png")
    subprocess.run([moxprint, "render", *job, "--png", png], check=True, stdout=subprocess.DEVNULL)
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
    size = drawn_size(work, ARABIC_FONT, word)
    reference = hb_view(work, ARABIC_FONT, word, size=size)
    job = os.path.join(work, "band.bin")
    with open(job, "wb") as f:
        f.write(b"\x1b@Latin\n\x1ba\x02" + band_command(reference) + b"\n")
    picture = read_png(render(moxprint, work, "band", job))
    lines = printed_lines(ink_of(picture, INK))
    check(len(lines) == 2, "hand-made band: two printed lines (got %d)" % len(lines))
    if len(lines) != 2:
        return
    check(overlap(lines[1], reference) == 1.0, "hand-made band: the band's dots as sent")
    line_end = (len(picture[0]) + BYTES_JOB_PRINT_DOTS) // 2 - 1
    right = ink_box(lines[1])[2]
    check(right == line_end,
          "hand-made band: right aligned (ink ends at %d of %d)" % (right, line_end))
    compare_line("hand-made band", lines[1], work, ARABIC_FONT, word, size, shaped=True)


def mixed_script_receipt(moxprint, work, save):
    """The receipt library's drawing of four scripts, as the virtual printer prints it, against
    hb-view's drawing of each line."""
    job = os.path.join(work, "mixed.json")
    with open(job, "w", encoding="utf-8") as f:
        json.dump([{"text": text} for _, text, _, _ in RECEIPT], f, ensure_ascii=False)
    png = render(moxprint, work, "mixed", "--job", job)
    if save:
        shutil.copyfile(png, save)
    picture = read_png(png)
    lines = printed_lines(ink_of(picture, INK))
    check(len(lines) == len(RECEIPT),
          "receipt: %d printed lines (got %d)" % (len(RECEIPT), len(lines)))
    if len(lines) != len(RECEIPT):
        return
    line_start = (len(picture[0]) - PRINT_DOTS) // 2
    line_end = line_start + PRINT_DOTS - 1
    for (name, text, font, shaped), printed in zip(RECEIPT, lines):
        left, _, right, _ = ink_box(printed)
        if name in RIGHT_TO_LEFT:
            check(right >= line_end - BEARING,
                  "%s: right aligned (ink ends at %d of %d)" % (name, right, line_end))
        else:
            check(left <= line_start + BEARING,
                  "%s: left aligned (ink starts at %d of %d)" % (name, left, line_start))
        if font is not None:
            compare_line(name, printed, work, font, text, drawn_size(work, font, text), shaped)


def compare_line(name, printed, work, font, text, size, shaped=False):
    """The printed line against hb-view's drawing of its text, and against two wrong ones: the
    letters in reverse order and, for a script that joins, unshaped in logical order."""
    reference = hb_view(work, font, text, size=size)
    # Fitting to the ink box must not hide a wrong size.
    (width, height), (want_width, want_height) = box_size(cut_to_ink(printed)), box_size(reference)
    check(abs(width - want_width) <= max(3, want_width // 20) and abs(height - want_height) <= 3,
          "%s: ink %d x %d dots, the reference's %d x %d"
          % (name, width, height, want_width, want_height))
    score = likeness(printed, reference)
    check(score >= THRESHOLD, "%s: %.3f overlap with the reference" % (name, score))
    wrong = [("reversed", hb_view(work, font, text[::-1], size=size))]
    if shaped:
        wrong.append(("unshaped, left to right",
                      hb_view(work, font, text, "--direction=ltr", "--features=" + UNSHAPED,
                              size=size)))
    for what, reference in wrong:
        score = likeness(printed, reference)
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
    mixed_script_receipt(moxprint, work, save)
    if failures:
        sys.exit("%d checks failed" % len(failures))


if __name__ == "__main__":
    main()
