#pragma once
// Printer data reaches a port through the write call of its kind, whose result comes back
// unchanged.

#include <cstdint>

#include "MoxPrinterDll.h"

namespace mox {

enum class PortKind : std::int32_t {
    Usb = MOX_KIND_USB,
    Com = MOX_KIND_COM,
    Net = MOX_KIND_NET,
    Lpt = MOX_KIND_LPT,
};

// The writer's result; MOX_KIND_UNKNOWN for any other kind, and nothing is written.
std::int32_t WriteByKind(std::int32_t kind, std::uint32_t handle, const void* data,
                         std::uint32_t length);

}  // namespace mox
