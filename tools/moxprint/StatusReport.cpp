#include "moxprint/StatusReport.h"

#include <vector>

namespace mox::print {
namespace {

struct Flag {
    std::uint8_t mask;
    const char* set;
};

std::string Listed(std::uint8_t byte, const std::vector<Flag>& flags, const char* none) {
    std::string words;
    for (const Flag& flag : flags)
        if ((byte & flag.mask) != 0) words += (words.empty() ? "" : ", ") + std::string(flag.set);
    return words.empty() ? none : words;
}

std::string Joined(const std::string& a, const std::string& b) {
    return a + ", " + b;
}

}  // namespace

bool IsStatusByte(std::uint8_t byte) {
    return (byte & 0x93) == 0x12;
}

std::string DescribeStatus(std::uint8_t n, std::uint8_t byte) {
    switch (n) {
        case 1:
            return (byte & 0x08) != 0 ? "offline" : "online";
        case 2:
            return Listed(byte,
                          {{0x04, "cover open"},
                           {0x08, "paper being fed by the feed button"},
                           {0x20, "printing stopped: paper out"},
                           {0x40, "error"}},
                          "no cause to be offline");
        case 3:
            return Listed(byte,
                          {{0x04, "mechanical error"},
                           {0x08, "autocutter error"},
                           {0x20, "unrecoverable error"},
                           {0x40, "error that clears by itself"}},
                          "no error");
        case 4:
            return Listed(byte, {{0x0C, "paper near end"}, {0x60, "paper out"}}, "paper present");
        case 7:
            return Listed(byte, {{0x0C, "ink near end"}, {0x60, "ink out"}}, "ink present");
        default:
            return "unknown request";
    }
}

std::string DescribePaperSensor(std::uint8_t byte) {
    return Listed(byte, {{0x03, "paper near end"}, {0x0C, "paper out"}}, "paper present");
}

std::string DescribeDrawer(std::uint8_t byte) {
    return (byte & 0x01) != 0 ? "drawer connector pin 3 high" : "drawer connector pin 3 low";
}

bool IsAutomaticStatus(std::span<const std::uint8_t, 4> bytes) {
    return (bytes[0] & 0x93) == 0x10 && (bytes[1] & 0x90) == 0 && (bytes[2] & 0x90) == 0 &&
           (bytes[3] & 0x90) == 0;
}

std::string DescribeAutomaticStatus(std::span<const std::uint8_t, 4> bytes) {
    std::string words = (bytes[0] & 0x08) != 0 ? "offline" : "online";
    words = Joined(
        words, Listed(bytes[0], {{0x20, "cover open"}, {0x40, "paper being fed"}}, "cover closed"));
    words = Joined(
        words, Listed(bytes[2], {{0x03, "paper near end"}, {0x0C, "paper out"}}, "paper present"));
    return Joined(words, Listed(bytes[1],
                                {{0x04, "mechanical error"},
                                 {0x08, "autocutter error"},
                                 {0x20, "unrecoverable error"},
                                 {0x40, "error that clears by itself"}},
                                "no error"));
}

std::string DescribeTypeId(std::uint8_t byte) {
    return Listed(
        byte, {{0x01, "double-byte characters"}, {0x02, "autocutter"}, {0x04, "customer display"}},
        "no options");
}

}  // namespace mox::print
