#pragma once

#include <cstdint>

#include "core/Platform.h"

namespace mox {

// 0 when every setting is in range, and then the five values are in the block; otherwise the
// code of the first setting out of range (12 byte size, 13 parity, 14 DTR, 15 stop bits) and the
// block is untouched. Only the low 8 bits of each code count.
std::uint8_t ValidateLineSettings(std::uint32_t baudRate, std::uint32_t parity,
                                  std::uint32_t byteSize, std::uint32_t dtrControl,
                                  std::uint32_t stopBits, platform::Dcb& block);

}  // namespace mox
