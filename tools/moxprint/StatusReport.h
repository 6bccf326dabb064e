#pragma once
// The real-time status bytes a printer sends for DLE EOT 1 to 4, told in words.

#include <cstdint>
#include <string>

namespace mox::print {

struct StatusRequest {
    std::uint8_t n;     // of DLE EOT n
    const char* topic;  // what it asks about
};

inline constexpr StatusRequest StatusRequests[] = {
    {1, "printer"}, {2, "offline cause"}, {3, "error cause"}, {4, "paper"}};

// Bits 1 and 4 set, 0 and 7 clear: the frame of every real-time status byte.
bool IsStatusByte(std::uint8_t byte);

// What the byte says for request n, such as "online" or "cover open, paper out".
std::string DescribeStatus(std::uint8_t n, std::uint8_t byte);

}  // namespace mox::print
