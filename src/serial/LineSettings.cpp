#include "serial/LineSettings.h"

#include "MoxPrinterDll.h"

namespace mox {

std::int32_t ValidateLineSettings(std::uint32_t baudRate, std::uint32_t parity,
                                  std::uint32_t byteSize, std::uint32_t dtrControl,
                                  std::uint32_t stopBits, platform::Dcb& block) {
    const auto bits = static_cast<std::uint8_t>(byteSize);
    const auto parityScheme = static_cast<std::uint8_t>(parity);
    const auto dtr = static_cast<std::uint8_t>(dtrControl);
    const auto stops = static_cast<std::uint8_t>(stopBits);
    if (bits < 4 || bits > 8) return MOX_COM_BAD_BYTE_SIZE;
    if (parityScheme > 4) return MOX_COM_BAD_PARITY;
    if (dtr > 2) return MOX_COM_BAD_DTR_CONTROL;
    if (stops > 2) return MOX_COM_BAD_STOP_BITS;
    block.byteSize = bits;
    block.baudRate = baudRate;
    block.fDtrControl = dtr;
    block.parity = parityScheme;
    block.stopBits = stops;
    return 0;
}

}  // namespace mox
