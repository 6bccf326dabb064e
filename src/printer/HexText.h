#pragma once

#include <cstdint>

namespace mox {

// Reads hex text into bytes: runs of hex digits between blanks, CRs and LFs, read in pairs from
// the left, an odd last digit standing alone. out has room for the text's length. The count of
// bytes stored; 0 when there is no run or any character outside the format.
std::uint32_t HexTextToBytes(const char* text, std::uint8_t* out);

}  // namespace mox
