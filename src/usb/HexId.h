#pragma once
// Vendor and product IDs written as hexadecimal text.

#include <cstdint>

namespace mox {

// At most this many characters of a text are read.
inline constexpr int MaxHexIdChars = 100;

// The value of the run of hex digits that ends the text's first MaxHexIdChars characters, in
// 32-bit arithmetic that wraps; any other character starts the value again at 0, so "0x1FC9"
// and "vid_1fc9" read as 0x1FC9 and "1FC9 " as 0. A null text is worth 0.
std::int32_t ParseHexId(const char* text) noexcept;

}  // namespace mox
