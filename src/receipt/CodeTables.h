#pragma once
// The printer's single-byte code tables: which byte prints a character.

#include <cstdint>
#include <optional>
#include <string>

namespace mox::receipt {

// Text in a code table, and how many characters it lacked (each written as '?').
struct EncodedText {
    std::string bytes;
    std::uint32_t replaced = 0;
};

// The byte for c in the code page, nothing when the page lacks it. Below 0x80 the pages are
// ASCII; control characters have no byte here.
std::optional<std::uint8_t> ByteInCodePage(std::uint32_t codePage, char32_t c);

// Line feeds stay as they are; carriage returns are dropped.
EncodedText EncodeText(std::uint32_t codePage, std::u32string_view text);

// The character a byte of the code page prints (the inverse of ByteInCodePage for bytes from
// 0x20), for the tests that hold the tables against another converter.
char32_t CharacterOfByte(std::uint32_t codePage, std::uint8_t byte);

}  // namespace mox::receipt
