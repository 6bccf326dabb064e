#include "moxprint/StatusReport.h"

#include <span>
#include <vector>

#include "MoxPrinterDll.h"

namespace mox::print {
namespace {

struct Flag {
    std::uint8_t mask;
    const char* set;
};

// A bit of a real-time status byte: its words and the condition it reports.
struct StatusBit {
    std::uint8_t mask;
    const char* set;
    std::uint32_t condition;
};

constexpr std::uint8_t OfflineBit = 0x08;
constexpr std::uint8_t DrawerBit = 0x04;

constexpr StatusBit OfflineCauses[] = {
    {0x04, "cover open", MOX_CONDITION_COVER_OPEN},
    {0x08, "paper being fed by the feed button", MOX_CONDITION_PAPER_FED_BY_BUTTON},
    {0x20, "printing stopped: paper out", MOX_CONDITION_PAPER_OUT},
    {0x40, "error", MOX_CONDITION_ERROR}};
// As QueryPrinterStatus counts them: each error stops printing, a mechanical one is told only.
constexpr StatusBit ErrorCauses[] = {
    {0x04, "mechanical error", 0},
    {0x08, "autocutter error", MOX_CONDITION_CUTTER_ERROR | MOX_CONDITION_ERROR},
    {0x20, "unrecoverable error", MOX_CONDITION_UNRECOVERABLE_ERROR | MOX_CONDITION_ERROR},
    {0x40, "error that clears by itself", MOX_CONDITION_RECOVERABLE_ERROR | MOX_CONDITION_ERROR}};
constexpr StatusBit PaperStates[] = {{0x0C, "paper near end", MOX_CONDITION_PAPER_NEAR_END},
                                     {0x60, "paper out", MOX_CONDITION_PAPER_OUT}};

std::span<const StatusBit> BitsOf(std::uint8_t n) {
    switch (n) {
        case 2:
            return OfflineCauses;
        case 3:
            return ErrorCauses;
        case 4:
            return PaperStates;
        default:
            return {};
    }
}

// `flags`: Flag or StatusBit entries.
template <typename Flags>
std::string Listed(std::uint8_t byte, const Flags& flags, const char* none) {
    std::string words;
    for (const auto& flag : flags)
        if ((byte & flag.mask) != 0) words += (words.empty() ? "" : ", ") + std::string(flag.set);
    return words.empty() ? none : words;
}

std::string Listed(std::uint8_t byte, const std::vector<Flag>& flags, const char* none) {
    return Listed<std::vector<Flag>>(byte, flags, none);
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
            return (byte & OfflineBit) != 0 ? "offline" : "online";
        case 2:
            return Listed(byte, OfflineCauses, "no cause to be offline");
        case 3:
            return Listed(byte, ErrorCauses, "no error");
        case 4:
            return Listed(byte, PaperStates, "paper present");
        case 7:
            return Listed(byte, {{0x0C, "ink near end"}, {0x60, "ink out"}}, "ink present");
        default:
            return "unknown request";
    }
}

std::uint32_t StatusConditions(std::uint8_t n, std::uint8_t byte) {
    if (n == 1)
        return ((byte & OfflineBit) == 0 ? MOX_CONDITION_ONLINE : 0u) |
               ((byte & DrawerBit) != 0 ? MOX_CONDITION_DRAWER_SIGNAL : 0u);
    std::uint32_t conditions = 0;
    for (const StatusBit& bit : BitsOf(n))
        if ((byte & bit.mask) != 0) conditions |= bit.condition;
    return conditions;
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
