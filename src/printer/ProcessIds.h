#pragma once
// The IDs of process ID requests: four bytes in 0x20 to 0x7E, numbered. Each port counts its
// confirmations from a starting number drawn from when and where its first one is made, so an
// answer to an earlier confirmation, of this open or of another process's, does not match the
// one awaited now.

#include <array>
#include <cstdint>

namespace mox {

using ProcessId = std::array<std::uint8_t, 4>;

// How many IDs there are before the numbers come round again.
inline constexpr std::uint32_t ProcessIdCount = 95u * 95u * 95u * 95u;

// The number after last (1 to ProcessIdCount); for a port's first, last is 0 and the number
// comes from the seed.
std::uint32_t NextProcessIdNumber(std::uint32_t last, std::uint64_t seed);
ProcessId ProcessIdNumbered(std::uint32_t number);
// Mixes the parts so that seeds a millisecond or an address apart lie far apart.
std::uint64_t ProcessIdSeed(std::uint64_t tick, std::uint64_t place, std::uint64_t handle);

}  // namespace mox
