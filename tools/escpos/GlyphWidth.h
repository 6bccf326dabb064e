#pragma once
// How many columns a terminal gives a glyph of a code table: a combining mark (Hebrew points,
// Arabic vowels, Thai vowels and tones) or a format character takes none, as it goes over the
// character before it; every other character of the tables takes one.

#include <cstdint>
#include <string_view>

namespace mox::escpos {

// `glyph`: one character in UTF-8.
std::uint8_t TerminalColumns(std::string_view glyph);

// The first character of UTF-8 text; 0 for none, or for a character cut short.
char32_t FirstCodePoint(std::string_view utf8);

}  // namespace mox::escpos
