#pragma once
// The system calls the raw side of several comparisons shares, done as a plain Linux program
// does them.

#include <cstdint>
#include <vector>

namespace mox::bench {

// 127.0.0.1 as the library takes it, and the connect time-out its side is given.
inline constexpr std::uint32_t LoopbackIp = 0x7F000001;
inline constexpr std::uint32_t ConnectTimeoutMs = 3000;

// A blocking TCP connection to 127.0.0.1 at port: its descriptor, or -1.
int ConnectToLoopback(std::uint16_t port);

// Writes all of data in pieces of at most 65535 bytes, as the one-shot writers hand them over.
bool WriteInPieces(int fd, const std::vector<std::uint8_t>& data);

// The line the library sets for OpenComW(name, 9600, 0, 8, 1, 0): raw, 9600 bits per second.
bool SetRawLine(int fd);

}  // namespace mox::bench
