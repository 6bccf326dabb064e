#!/usr/bin/env python3
"""Writes the characters of bytes 0x80 to 0xFF of every ESC t table the capability database has,
for the receipt builder and the virtual printer alike.

generate_code_tables.py CAPABILITIES_JSON MOXPRINT_JSON OUTPUT_CPP

Each table's characters come from Python's codec of that code page where Python has a single-byte
one, else from the capability database's own character rows (its "data", as for the Katakana
page 1 with its line and block characters), so that no character is typed in by hand here. A
table with neither stays out, and its bytes are no characters. Each table is written as the
character of each upper byte (0 for none), its Windows code page (0 for none), and the byte of
each character by blocks of 256 characters, for the look-up the other way. Below 0x80 every
table is taken as ASCII.
"""

import codecs
import json
import re
import sys

from generate_profiles import write_if_changed

UPPER_BYTES = range(0x80, 0x100)
# A double-byte code page the database names as an ESC t table: what its single bytes are as a
# table of their own. CP932's are page 1, whose whole upper half (the line and block characters
# at 0x80 to 0x9F too) the database gives under KATAKANA; the codec checks its kana.
SINGLE_BYTE_PAGE = {"CP932": "KATAKANA"}
KANA = range(0xA1, 0xE0)


def codec_of(encoding):
    for candidate in (encoding.get("python_encode"), encoding.get("iconv", "").lower()):
        if not candidate:
            continue
        try:
            return codecs.lookup(candidate).name
        except LookupError:
            pass
    return None


def single_byte(codec):
    """A multi-byte codec reads some lead byte together with the byte after it."""
    for byte in UPPER_BYTES:
        try:
            decoded = bytes([byte, 0x41]).decode(codec)
        except UnicodeDecodeError:
            continue
        if len(decoded) != 2 or decoded[1] != "A":
            return False
    return True


def character(text):
    """One printable character of the first plane, else 0: C1 controls are never text, and the
    database's rows hold a space where a byte has no character."""
    usable = len(text) == 1 and 0xA0 <= ord(text) <= 0xFFFF
    return ord(text) if usable else 0


def from_codec(codec):
    characters = []
    for byte in UPPER_BYTES:
        try:
            characters.append(character(bytes([byte]).decode(codec)))
        except UnicodeDecodeError:
            characters.append(0)
    return characters


def from_rows(rows):
    # The database's rows cover the whole upper half, sixteen characters each.
    text = "".join(rows)
    if len(text) != len(UPPER_BYTES):
        return None
    return [character(c) for c in text]


def code_page(name, codec, windows_code_pages):
    """The Windows code page: ours, else the number of a CP name Python's codecs know."""
    if name in windows_code_pages:
        return windows_code_pages[name]
    number = re.fullmatch(r"CP(\d+)", name)
    return int(number.group(1)) if number and codec else 0


def characters_of(name, encodings):
    """The upper half and where it comes from; nothing where no source gives it."""
    codec = codec_of(encodings[name])
    if name in SINGLE_BYTE_PAGE:
        page = SINGLE_BYTE_PAGE[name]
        rows = from_rows(encodings[page]["data"])
        kana = from_codec(codec)
        if any(rows[b - 0x80] != kana[b - 0x80] for b in KANA):
            sys.exit(f"{page}'s kana are not {name}'s single bytes")
        return codec, rows, f"the capability database's {page} rows, kana as {codec}"
    if codec and single_byte(codec):
        return codec, from_codec(codec), f"Python codec {codec}"
    if "data" in encodings[name]:
        rows = from_rows(encodings[name]["data"])
        if rows is not None:
            return codec, rows, "the capability database's character rows"
    return codec, None, None


def write_table(out, index, name, page, source, characters):
    """The upper half, and the way back: a block of 256 bytes for each 256 characters, found by
    the character's high byte; block 0 has no byte at all, and in a block 0 is no byte."""
    blocks = {}
    for i, c in enumerate(characters):
        if c != 0:
            block = blocks.setdefault(c >> 8, [0] * 256)
            if block[c & 0xFF] == 0:  # a character at two bytes prints from the first
                block[c & 0xFF] = 0x80 + i
    high = sorted(blocks)
    block_of = [high.index(h) + 1 if h in blocks else 0 for h in range(256)]
    out.append(f"// {name}: {source}")
    out.append("constexpr ByteBlock BlockOf%d = {%s};" % (
        index, ", ".join(str(n) for n in block_of)))
    out.append("constexpr ByteBlock Blocks%d[] = {{}, %s};" % (
        index, ", ".join("{%s}" % ", ".join("0x%02X" % b for b in blocks[h]) for h in high)))
    return '{"%s", %d, {%s}, BlockOf%d, Blocks%d}' % (
        name, page, ", ".join("0x%04X" % c for c in characters), index, index)


def main(capabilities_path, ours_path, output_path):
    with open(capabilities_path, encoding="utf-8") as f:
        encodings = json.load(f)["encodings"]
    with open(ours_path, encoding="utf-8") as f:
        windows_code_pages = json.load(f)["windowsCodePages"]
    out = ["// Generated by scripts/generate_code_tables.py from data/profiles: do not edit.",
           '#include "CharacterTables.h"', "", "namespace mox::profiles {", "namespace {", ""]
    rows = []
    for name in sorted(encodings):
        codec, characters, source = characters_of(name, encodings)
        if characters is not None:
            page = code_page(name, codec, windows_code_pages)
            rows.append(write_table(out, len(rows), name, page, source, characters))
    out += ["", "constexpr CharacterTable Tables[] = {", ",\n".join(rows), "};", "",
            "}  // namespace", "",
            "std::span<const CharacterTable> CharacterTables() {", "    return Tables;", "}", "",
            "}  // namespace mox::profiles", ""]
    write_if_changed(output_path, "\n".join(out))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
