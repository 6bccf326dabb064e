#pragma once
// The printer's single-byte code tables (generated from Python's codecs at build time), and text
// put into them: which table a run of characters goes in, and which byte prints each character.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mox::receipt {

using ByteBlock = std::array<std::uint8_t, 256>;

// Below 0x80 every table is ASCII; upper holds the characters of bytes 0x80 to 0xFF (0 for a
// byte the codec does not decode). The way back, one look-up a character: blocks[blockOf[c >>
// 8]][c & 0xFF] is c's byte, or 0 for none (blocks[0] is all 0).
struct CodeTable {
    std::string_view encoding;  // the profile table's name: "CP437", "ISO_8859-7"
    std::array<char16_t, 128> upper;
    const ByteBlock& blockOf;
    std::span<const ByteBlock> blocks;
};

// Every table the generator made (CodeTableData.cpp in the build folder).
std::span<const CodeTable> GeneratedCodeTables();
// Nothing for an encoding no single-byte codec decodes (KATAKANA, CP932, ...).
const CodeTable* FindCodeTable(std::string_view encoding);

// One of a printer's tables: its ESC t number and its characters (null: ASCII alone).
struct PrinterTable {
    std::uint8_t number;
    const CodeTable* table;
};

// A printer's tables in the order they are tried, and which of them first holds each character
// (its index + 1, 0 for none) in blocks of 256 characters as a CodeTable keeps its bytes: one
// look-up where a character sends the text to another table.
struct TextTables {
    std::vector<PrinterTable> tables;
    ByteBlock firstBlockOf{};
    std::vector<ByteBlock> firstHolding;
};

// The index for tables, of which at most the first 255 are kept.
TextTables IndexTables(std::vector<PrinterTable> tables);

// The byte for c in the table, nothing when it lacks c. Control characters have no byte.
std::optional<std::uint8_t> ByteInTable(const CodeTable* table, char32_t c);

// The character a byte of the table prints (the inverse of ByteInTable for bytes from 0x20);
// 0 for an upper byte the table does not define.
char32_t CharacterOfByte(const CodeTable& table, std::uint8_t byte);

// Text put into a printer's tables. `current` is the index of the table the printer has; a
// character it lacks switches (ESC t) to the first table that holds it, and one no table holds
// is '?' in the current table. Line feeds stay as they are. Returns how many characters were '?'.
std::uint32_t AppendInTables(const TextTables& tables, std::size_t& current,
                             std::u32string_view text, std::string& out);

}  // namespace mox::receipt
