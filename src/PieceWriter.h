#pragma once
// The loop every one-shot writer shares: hand the buffer over in pieces of at most
// MaxChunkBytes, go on after a short write where it stopped, stop at the first piece that
// fails or takes nothing.

#include <algorithm>
#include <cstdint>

namespace mox {

inline constexpr std::uint32_t MaxChunkBytes = 65535;

// writePiece(const std::uint8_t* bytes, std::uint32_t count) returns how many bytes it took,
// 0 for a failure. True when every byte was taken.
template <typename WritePiece>
bool WriteInPieces(const void* data, std::uint32_t length, WritePiece&& writePiece) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::uint32_t sent = 0;
    while (sent < length) {
        const std::uint32_t piece = std::min(length - sent, MaxChunkBytes);
        const std::uint32_t taken = writePiece(bytes + sent, piece);
        if (taken == 0) return false;
        sent += std::min(taken, piece);
    }
    return true;
}

}  // namespace mox
