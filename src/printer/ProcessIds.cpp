#include "printer/ProcessIds.h"

namespace mox {

namespace {

constexpr std::uint32_t Digits = 95;
constexpr std::uint8_t FirstIdByte = 0x20;

// The finaliser of SplitMix64: every input bit moves about half the output bits.
std::uint64_t Scramble(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9u;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}

}  // namespace

std::uint32_t NextProcessIdNumber(std::uint32_t last, std::uint64_t seed) {
    if (last == 0) return static_cast<std::uint32_t>(seed % ProcessIdCount) + 1;
    return last % ProcessIdCount + 1;
}

ProcessId ProcessIdNumbered(std::uint32_t number) {
    std::uint32_t rest = (number - 1) % ProcessIdCount;
    ProcessId id{};
    for (std::uint8_t& byte : id) {
        byte = static_cast<std::uint8_t>(FirstIdByte + rest % Digits);
        rest /= Digits;
    }
    return id;
}

std::uint64_t ProcessIdSeed(std::uint64_t tick, std::uint64_t place, std::uint64_t handle) {
    return Scramble(Scramble(Scramble(tick) ^ place) ^ handle);
}

}  // namespace mox
