#pragma once
// Printer data reaches a port through the write call of its kind, whose result comes back
// unchanged.

#include <cstdint>

namespace mox {

enum class PortKind : std::int32_t { Usb = 1, Com = 2, Net = 3, Lpt = 4 };

// The writer's result; -3 for any other kind, and nothing is written.
std::int32_t WriteByKind(std::int32_t kind, std::uint32_t handle, const void* data,
                         std::uint32_t length);

}  // namespace mox
