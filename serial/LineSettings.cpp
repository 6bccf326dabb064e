#include "serial/LineSettings.h"

namespace mox {

std::uint8_t ValidateLineSettings(std::uint32_t baudRate, std::uint32_t parity,
                                  std::uint32_t byteSize, std::uint32_t dtrControl,
                                  std::uint32_t stopBits, platform::Dcb& block) {
    const auto bits = static_cast<std::uint8_t>(byteSize);
    const auto parityScheme = static_cast<std::uint8_t>(parity);
    const auto dtr = static_cast<std::uint8_t>(dtrControl);
    const auto stops = static_cast<std::uint8_t>(stopBits);
    if (bits < 4 || bits > 8) return 12;
    if (parityScheme > 4) return 13;
    if (dtr > 2) return 14;
    if (stops > 2) return 15;
    block.byteSize = bits;
    block.baudRate = baudRate;
    block.fDtrControl = dtr;
    block.parity = parityScheme;
    block.stopBits = stops;
    return 0;
}

}  // namespace mox
