#pragma once
// Hex text as bytes: pairs of hex digits between blanks, CRs and LFs, as SendHexByStringA reads
// them. A digit alone, which the library would take as a byte of its own, is refused.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mox::print {

// Throws UsageError naming the first character the library would refuse or a digit standing
// alone, or when the text has no digit at all; the words name `what`.
void CheckHexText(std::string_view hexText, const std::string& what = "--hex");
std::vector<std::uint8_t> HexTextBytes(const std::string& what, std::string_view hexText);

}  // namespace mox::print
