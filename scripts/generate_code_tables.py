#!/usr/bin/env python3
"""Writes the receipt builder's compiled-in code tables from Python's codecs.

generate_code_tables.py CAPABILITIES_JSON MOXPRINT_JSON OUTPUT_CPP

Every ESC t table that a profile names and whose encoding a single-byte Python codec decodes
gets a table: the character of each byte from 0x80 (0 where the codec has none), and the byte
of each character by blocks of 256 characters, for the look-up the other way. Below 0x80 the builder takes every
table as ASCII, so only the upper half is written.
"""

import codecs
import json
import pathlib
import sys

UPPER_BYTES = range(0x80, 0x100)


def named_encodings(capabilities, ours):
    names = set()
    for profile in capabilities["profiles"].values():
        names.update(profile.get("codePages", {}).values())
    for model in ours["models"].values():
        names.update((model.get("codePages") or {}).values())
    return sorted(names)


def codec_of(capabilities, name):
    codec = capabilities["encodings"].get(name, {}).get("python_encode")
    if codec is None:
        return None
    try:
        codecs.lookup(codec)
    except LookupError:
        return None
    return codec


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


def upper_half(codec):
    characters = []
    for byte in UPPER_BYTES:
        try:
            decoded = bytes([byte]).decode(codec)
        except UnicodeDecodeError:
            decoded = ""
        # One printable character of the first plane: C1 controls are never sent as text.
        usable = len(decoded) == 1 and 0xA0 <= ord(decoded) <= 0xFFFF
        characters.append(ord(decoded) if usable else 0)
    return characters


def write_table(out, index, name, characters):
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
    out.append("constexpr ByteBlock BlockOf%d = {%s};" % (
        index, ", ".join(str(n) for n in block_of)))
    out.append("constexpr ByteBlock Blocks%d[] = {{}, %s};" % (
        index, ", ".join("{%s}" % ", ".join("0x%02X" % b for b in blocks[h]) for h in high)))
    return '{"%s", {%s}, BlockOf%d, Blocks%d}' % (
        name, ", ".join("0x%04X" % c for c in characters), index, index)


def main(capabilities_path, ours_path, output_path):
    with open(capabilities_path, encoding="utf-8") as f:
        capabilities = json.load(f)
    with open(ours_path, encoding="utf-8") as f:
        ours = json.load(f)
    out = ["// Written by scripts/generate_code_tables.py from Python's codecs; not to be edited.",
           '#include "receipt/CodeTables.h"', "", "namespace mox::receipt {", "namespace {", ""]
    rows = []
    for name in named_encodings(capabilities, ours):
        codec = codec_of(capabilities, name)
        if codec is None or not single_byte(codec):
            continue
        rows.append(write_table(out, len(rows), name, upper_half(codec)))
    out += ["", "constexpr CodeTable Tables[] = {", ",\n".join(rows), "};", "",
            "}  // namespace", "",
            "std::span<const CodeTable> GeneratedCodeTables() {", "    return Tables;", "}", "",
            "}  // namespace mox::receipt", ""]
    # Rewritten only when it changes, so that a new build compiles nothing again.
    text = "\n".join(out)
    if pathlib.Path(output_path).is_file() and pathlib.Path(output_path).read_text("utf-8") == text:
        return
    pathlib.Path(output_path).write_text(text, "utf-8")


if __name__ == "__main__":
    main(*sys.argv[1:]) if len(sys.argv) == 4 else sys.exit(__doc__)
