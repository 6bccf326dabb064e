#pragma once
// Where a run of bytes ends, found eight bytes at a time: runs of text are long, and looking at
// them a byte at a time took much of their decoding.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace mox::escpos {
namespace runs {

constexpr std::uint64_t Ones = ~std::uint64_t{0} / 0xFF;
constexpr std::uint64_t HighBits = Ones * 0x80;

// Bytes at the end, too few for a word, and a word found to hold the byte sought.
template <typename Sought>
std::size_t FirstOf(std::span<const std::uint8_t> bytes, std::size_t at, Sought sought) {
    while (at < bytes.size() && !sought(bytes[at])) ++at;
    return at;
}

template <typename WordHolds, typename Sought>
std::size_t FirstByWords(std::span<const std::uint8_t> bytes, WordHolds wordHolds, Sought sought) {
    std::size_t at = 0;
    for (; at + sizeof(std::uint64_t) <= bytes.size(); at += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at, sizeof word);
        if (wordHolds(word)) break;
    }
    return FirstOf(bytes, at, sought);
}

}  // namespace runs

// The index of the first byte below `limit`, at most 0x80; the size when there is none.
inline std::size_t FirstBelow(std::span<const std::uint8_t> bytes, std::uint8_t limit) {
    return runs::FirstByWords(
        bytes,
        [limit](std::uint64_t word) {
            return ((word - runs::Ones * limit) & ~word & runs::HighBits) != 0;
        },
        [limit](std::uint8_t byte) { return byte < limit; });
}

// The index of the first byte above `limit`, below 0x80; the size when there is none.
inline std::size_t FirstAbove(std::span<const std::uint8_t> bytes, std::uint8_t limit) {
    return runs::FirstByWords(
        bytes,
        [limit](std::uint64_t word) {
            return (((word + runs::Ones * (0x7F - limit)) | word) & runs::HighBits) != 0;
        },
        [limit](std::uint8_t byte) { return byte > limit; });
}

}  // namespace mox::escpos
