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
        default:
            return "unknown request";
    }
}

}  // namespace mox::print
