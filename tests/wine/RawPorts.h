#pragma once
// Bytes for a port "cable", and reading its far end until they are all in.

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Every byte value, then a pseudo-random run, so that control characters (XON, XOFF, CR, LF,
// NUL) come through in any order.
inline std::vector<std::uint8_t> TestBytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = i < 256 ? static_cast<std::uint8_t>(i) : static_cast<std::uint8_t>(state >> 16);
    }
    return bytes;
}

// Calls readSome(destination, wanted), which returns the bytes it got, until count bytes are in
// or a read brings nothing.
template <typename ReadSome>
std::vector<std::uint8_t> ReadUpTo(std::size_t count, ReadSome&& readSome) {
    std::vector<std::uint8_t> bytes(count);
    std::size_t received = 0;
    while (received < count) {
        const std::size_t wanted = std::min<std::size_t>(count - received, 4096);
        const std::size_t got = readSome(bytes.data() + received, wanted);
        if (got == 0) break;
        received += got;
    }
    bytes.resize(received);
    return bytes;
}
