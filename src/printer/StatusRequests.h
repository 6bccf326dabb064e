#pragma once
// The requests the status calls send: DLE EOT n (real-time status) and GS ( H 48 (process ID).

#include <array>
#include <cstdint>

#include "printer/ProcessIds.h"

namespace mox {

inline constexpr std::uint8_t FirstStatusRequest = 1;
inline constexpr std::uint8_t LastStatusRequest = 4;

inline constexpr std::array<std::uint8_t, 3> StatusRequest(std::uint8_t n) {
    return {0x10, 0x04, n};
}

// DLE EOT 1 to 4 in one write: the printer answers them in order.
inline constexpr std::array<std::uint8_t, 12> AllStatusRequests = {0x10, 0x04, 1, 0x10, 0x04, 2,
                                                                   0x10, 0x04, 3, 0x10, 0x04, 4};

// GS ( H, 6 parameter bytes: function 48, m 48, the ID.
inline constexpr std::array<std::uint8_t, 11> ProcessIdRequest(const ProcessId& id) {
    return {0x1D, 0x28, 0x48, 0x06, 0x00, 0x30, 0x30, id[0], id[1], id[2], id[3]};
}

}  // namespace mox
