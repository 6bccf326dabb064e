#pragma once
// The character code tables that ESC t n selects, with the Windows code page of each, and the
// characters of their upper halves.

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace mox::escpos {

struct CodeTable {
    std::uint8_t number;  // n of ESC t n
    unsigned codePage;    // the Windows code page identifier
    std::string_view name;
};

// The virtual printer's own tables. Nothing for a table number without a single-byte code page.
const CodeTable* CodeTableByNumber(std::uint8_t number);
const CodeTable* CodeTableByCodePage(unsigned codePage);

// Bytes 0x80 to 0xFF of one table as UTF-8, empty where the table has no character: the
// profiles' CharacterTables, which the receipt builder reads too.
using HighHalf = std::array<std::string_view, 128>;

// Nothing where no source gives the table.
const HighHalf* HighHalfOfEncoding(std::string_view encoding);
const HighHalf* HighHalfOfCodePage(unsigned codePage);

// The tables ESC t selects on one printer model.
class CodeTableSet {
  public:
    struct Choice {
        std::uint8_t number;
        const HighHalf* high;
    };

    // The virtual printer's own tables.
    CodeTableSet();
    explicit CodeTableSet(std::vector<Choice> choices) : choices_(std::move(choices)) {}

    // Nothing for a table the model lacks, or whose characters no source gives.
    const HighHalf* HighHalfOf(std::uint8_t number) const;

  private:
    std::vector<Choice> choices_;
};

}  // namespace mox::escpos
