#pragma once
// Hex text as bytes, by the rules SendHexByStringA reads it with: pairs of hex digits between
// blanks, CRs and LFs, a digit alone being a byte of its own.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mox::print {

// Throws UsageError naming the first character the library would refuse, or when the text has
// no digit at all; the words name `what`.
void CheckHexText(std::string_view hexText, const std::string& what = "--hex");
std::vector<std::uint8_t> HexTextBytes(const std::string& what, std::string_view hexText);

}  // namespace mox::print
