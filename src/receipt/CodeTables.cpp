#include "receipt/CodeTables.h"

#include "receipt/PrintModes.h"

namespace mox::receipt {
namespace {

constexpr char32_t FirstPrintable = 0x20;
constexpr char32_t Delete = 0x7F;
constexpr char32_t LastInFirstPlane = 0xFFFF;
constexpr std::uint8_t FirstUpperByte = 0x80;
constexpr char Replacement = '?';

bool IsAscii(char32_t c) {
    return c >= FirstPrintable && c < Delete;
}

// c's byte from 0x80 in the table, 0 for none: inline here, as the text calls take it for every
// character.
inline std::uint8_t UpperByte(const CodeTable* table, char32_t c) {
    if (table == nullptr || c < FirstUpperByte || c > LastInFirstPlane) return 0;
    const std::uint8_t block = table->blockOf[c >> 8];
    return block == 0 ? 0 : table->blocks[block - 1][c & 0xFF];
}

}  // namespace

const CodeTable* FindCodeTable(std::string_view encoding) {
    for (const CodeTable& table : GeneratedCodeTables()) {
        if (table.encoding == encoding) return &table;
    }
    return nullptr;
}

std::optional<std::uint8_t> ByteInTable(const CodeTable* table, char32_t c) {
    if (IsAscii(c)) return static_cast<std::uint8_t>(c);
    const std::uint8_t byte = UpperByte(table, c);
    if (byte == 0) return std::nullopt;
    return byte;
}

char32_t CharacterOfByte(const CodeTable& table, std::uint8_t byte) {
    if (byte < FirstUpperByte) return byte;
    return table.upper[byte - FirstUpperByte];
}

std::uint32_t AppendInTables(std::span<const PrinterTable> tables, std::size_t& current,
                             std::u32string_view text, std::string& out) {
    std::uint32_t replaced = 0;
    for (const char32_t c : text) {
        if (IsAscii(c) || c == U'\n') {
            out.push_back(static_cast<char>(c));
            continue;
        }
        std::uint8_t byte = UpperByte(tables[current].table, c);
        for (std::size_t i = 0; byte == 0 && i < tables.size(); ++i) {
            if (i == current || (byte = UpperByte(tables[i].table, c)) == 0) continue;
            if (tables[i].number != tables[current].number) {
                out += SelectCodeTable(tables[i].number);
            }
            current = i;
        }
        if (byte != 0) {
            out.push_back(static_cast<char>(byte));
        } else {
            out.push_back(Replacement);
            ++replaced;
        }
    }
    return replaced;
}

}  // namespace mox::receipt
