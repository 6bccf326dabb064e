#pragma once
// Text put into the printer's code tables (profiles' CharacterTables): which table a run of
// characters goes in, and which byte prints each character.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CharacterTables.h"

namespace mox::receipt {

using profiles::ByteBlock;
using profiles::CharacterTable;

// One of a printer's tables: its ESC t number and its characters (null: ASCII alone).
struct PrinterTable {
    std::uint8_t number;
    const CharacterTable* table;
};

// A printer's tables in the order they are tried, and which of them first holds each character
// (its index + 1, 0 for none) in blocks of 256 characters as a CharacterTable keeps its bytes: one
// look-up where a character sends the text to another table.
struct TextTables {
    std::vector<PrinterTable> tables;
    ByteBlock firstBlockOf{};
    std::vector<ByteBlock> firstHolding;
};

// The index for tables, of which at most the first 255 are kept.
TextTables IndexTables(std::vector<PrinterTable> tables);

// The byte for c in the table, nothing when it lacks c. Control characters have no byte.
std::optional<std::uint8_t> ByteInTable(const CharacterTable* table, char32_t c);

// The character a byte of the table prints (the inverse of ByteInTable for bytes from 0x20);
// 0 for an upper byte the table does not define.
char32_t CharacterOfByte(const CharacterTable& table, std::uint8_t byte);

// Text put into a printer's tables. `current` is the index of the table the printer has; a
// character it lacks switches (ESC t) to the first table that holds it, and one no table holds
// is '?' in the current table. Line feeds stay as they are. Returns how many characters were '?'.
std::uint32_t AppendInTables(const TextTables& tables, std::size_t& current,
                             std::u32string_view text, std::string& out);

}  // namespace mox::receipt
