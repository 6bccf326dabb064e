#pragma once

#include <cstdint>

#include "os/Platform.h"

namespace mox {

// 0 when every setting is in range, and then the five values are in the block; otherwise the
// OpenComW result of the first setting out of range (MOX_COM_BAD_BYTE_SIZE, MOX_COM_BAD_PARITY,
// MOX_COM_BAD_DTR_CONTROL, MOX_COM_BAD_STOP_BITS) and the block is untouched. Only the low 8
// bits of each setting count.
std::int32_t ValidateLineSettings(std::uint32_t baudRate, std::uint32_t parity,
                                  std::uint32_t byteSize, std::uint32_t dtrControl,
                                  std::uint32_t stopBits, platform::Dcb& block);

}  // namespace mox
