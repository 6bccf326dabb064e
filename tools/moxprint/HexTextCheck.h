#pragma once
// Hex text as bytes, by the rules SendHexByStringA reads it with: pairs of hex digits between
// blanks, CRs and LFs, a digit alone being a byte of its own.

#include <cstdint>
#include <string_view>
#include <vector>

namespace mox::print {

// Throws UsageError naming the first character the library would refuse, or when the text has
// no digit at all.
void CheckHexText(std::string_view hexText);
std::vector<std::uint8_t> HexTextBytes(std::string_view hexText);

}  // namespace mox::print
