#pragma once
// The status bytes a printer sends, told in words: the real-time status of DLE EOT n, the
// sensors of GS r n, the automatic status that GS a enables and the IDs of GS I n.

#include <cstdint>
#include <span>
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

// What the byte says for request n, such as "online" or "cover open, paper out"; n 7 is the ink
// status of DLE EOT 7 1.
std::string DescribeStatus(std::uint8_t n, std::uint8_t byte);

// The MOX_CONDITION_ bits that the byte reports for request n (1 to 4).
std::uint32_t StatusConditions(std::uint8_t n, std::uint8_t byte);

// GS r 1: the roll paper sensors.
std::string DescribePaperSensor(std::uint8_t byte);
// GS r 2: the drawer kick-out connector.
std::string DescribeDrawer(std::uint8_t byte);

// The first byte of the four has bit 4 set and bits 0, 1 and 7 clear; the others bit 4 and 7
// clear.
bool IsAutomaticStatus(std::span<const std::uint8_t, 4> bytes);
std::string DescribeAutomaticStatus(std::span<const std::uint8_t, 4> bytes);

// GS I 2: what the model has.
std::string DescribeTypeId(std::uint8_t byte);

}  // namespace mox::print
