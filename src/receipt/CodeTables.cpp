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
inline std::uint8_t UpperByte(const CharacterTable* table, char32_t c) {
    if (table == nullptr || c < FirstUpperByte || c > LastInFirstPlane) return 0;
    return table->blocks[table->blockOf[c >> 8]][c & 0xFF];
}

constexpr std::size_t MostIndexedTables = 255;

// The index + 1 of the first table that holds c, 0 for none.
std::size_t FirstHolding(const TextTables& tables, char32_t c) {
    if (c < FirstUpperByte || c > LastInFirstPlane) return 0;
    return tables.firstHolding[tables.firstBlockOf[c >> 8]][c & 0xFF];
}

}  // namespace

TextTables IndexTables(std::vector<PrinterTable> tables) {
    if (tables.size() > MostIndexedTables) tables.resize(MostIndexedTables);
    TextTables indexed{.tables = std::move(tables), .firstHolding = {ByteBlock{}}};
    for (std::size_t i = 0; i < indexed.tables.size(); ++i) {
        if (indexed.tables[i].table == nullptr) continue;
        for (const char16_t c : indexed.tables[i].table->upper) {
            if (c == 0) continue;
            std::uint8_t& block = indexed.firstBlockOf[c >> 8];
            if (block == 0) {
                block = static_cast<std::uint8_t>(indexed.firstHolding.size());
                indexed.firstHolding.emplace_back();
            }
            std::uint8_t& first = indexed.firstHolding[block][c & 0xFF];
            if (first == 0) first = static_cast<std::uint8_t>(i + 1);
        }
    }
    return indexed;
}

std::optional<std::uint8_t> ByteInTable(const CharacterTable* table, char32_t c) {
    if (IsAscii(c)) return static_cast<std::uint8_t>(c);
    const std::uint8_t byte = UpperByte(table, c);
    if (byte == 0) return std::nullopt;
    return byte;
}

char32_t CharacterOfByte(const CharacterTable& table, std::uint8_t byte) {
    if (byte < FirstUpperByte) return byte;
    return table.upper[byte - FirstUpperByte];
}

std::uint32_t AppendInTables(const TextTables& tables, std::size_t& current,
                             std::u32string_view text, std::string& out) {
    // Locals, not current and tables[current]: the bytes written could alias them, and the
    // compiler would read them again for every character. Each character is one byte; room for
    // a switch's command is made as it comes.
    std::size_t at = current;
    const CharacterTable* table = tables.tables[at].table;
    std::uint32_t replaced = 0;
    std::size_t length = out.size();
    out.resize(length + text.size());
    for (const char32_t c : text) {
        if (IsAscii(c) || c == U'\n') {
            out[length++] = static_cast<char>(c);
            continue;
        }
        std::uint8_t byte = UpperByte(table, c);
        if (byte == 0) {
            if (const std::size_t first = FirstHolding(tables, c); first != 0) {
                const PrinterTable& chosen = tables.tables[first - 1];
                if (chosen.number != tables.tables[at].number) {
                    const std::string command = SelectCodeTable(chosen.number);
                    out.resize(out.size() + command.size());
                    out.replace(length, command.size(), command);
                    length += command.size();
                }
                at = first - 1;
                table = chosen.table;
                byte = UpperByte(table, c);
            }
        }
        if (byte == 0) {
            byte = Replacement;
            ++replaced;
        }
        out[length++] = static_cast<char>(byte);
    }
    out.resize(length);
    current = at;
    return replaced;
}

}  // namespace mox::receipt
