#pragma once
// The characters of the upper halves of the ESC t tables, one definition for the receipt builder
// and the virtual printer: made from data/profiles and Python's codecs at build time by
// scripts/generate_code_tables.py.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace mox::profiles {

using ByteBlock = std::array<std::uint8_t, 256>;

// Below 0x80 every table is ASCII; upper holds the characters of bytes 0x80 to 0xFF (0 for a
// byte that is no character). The way back, one look-up a character: blocks[blockOf[c >> 8]][c &
// 0xFF] is c's byte, or 0 for none (blocks[0] is all 0).
struct CharacterTable {
    std::string_view encoding;  // the capability database's name: "CP437", "KATAKANA"
    unsigned codePage;          // the Windows code page; 0 for none
    std::array<char16_t, 128> upper;
    const ByteBlock& blockOf;
    std::span<const ByteBlock> blocks;
};

// Every table a source gives the characters of (CharacterTableData.cpp in the build folder).
std::span<const CharacterTable> CharacterTables();
// Nothing where no source gives the table.
const CharacterTable* FindCharacterTable(std::string_view encoding);
const CharacterTable* FindCharacterTableOfCodePage(unsigned codePage);

}  // namespace mox::profiles
