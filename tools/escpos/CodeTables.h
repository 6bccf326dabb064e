#pragma once
// The character code tables that ESC t n selects, with the Windows code page of each.

#include <cstdint>
#include <string_view>

namespace mox::escpos {

struct CodeTable {
    std::uint8_t number;  // n of ESC t n
    unsigned codePage;    // the Windows code page identifier
    std::string_view name;
};

// Nothing for a table number without a single-byte code page here.
const CodeTable* CodeTableByNumber(std::uint8_t number);
const CodeTable* CodeTableByCodePage(unsigned codePage);

}  // namespace mox::escpos
