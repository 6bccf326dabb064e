#include "moxprint/NetRange.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "moxprint/CommandLine.h"
#include "moxprint/Failures.h"
#include "platform/Sockets.h"

namespace mox::print {
namespace {

constexpr const char* Forms =
    "192.168.1.0/24, 192.168.1.10-192.168.1.20, 192.168.1.10-20 or 192.168.1.100, separated by "
    "commas";
// A block smaller than this prefix is more than MostNetAddresses.
constexpr int ShortestPrefix = 16;

std::optional<std::uint32_t> DottedAddress(const std::string& text) {
    std::uint32_t ip = 0;
    std::size_t at = 0;
    for (int octet = 0; octet < 4; ++octet) {
        const std::size_t end = octet < 3 ? text.find('.', at) : text.size();
        if (end == std::string::npos) return std::nullopt;
        const auto value = ParseNumber(text.substr(at, end - at), 0, 255);
        if (!value) return std::nullopt;
        ip = (ip << 8) | static_cast<std::uint32_t>(*value);
        at = end + 1;
    }
    return ip;
}

UsageError Bad(const std::string& part, const std::string& why) {
    return UsageError("--net " + part + ": " + why + "; type " + Forms);
}

struct Run {
    std::uint32_t first;
    std::uint32_t last;
};

Run ParseBlock(const std::string& part, std::size_t slash) {
    const auto base = DottedAddress(part.substr(0, slash));
    const auto prefix = ParseNumber(part.substr(slash + 1), ShortestPrefix, 32);
    if (!base) throw Bad(part, "'" + part.substr(0, slash) + "' is no IPv4 address");
    if (!prefix)
        throw Bad(part, "the prefix must be " + std::to_string(ShortestPrefix) +
                            " to 32 (at most " + std::to_string(MostNetAddresses) + " addresses)");
    const std::uint32_t hostBits = 32 - static_cast<std::uint32_t>(*prefix);
    const std::uint32_t mask = hostBits == 32 ? 0 : ~((std::uint32_t{1} << hostBits) - 1);
    Run run{*base & mask, (*base & mask) | ~mask};
    // The network and broadcast addresses hold no printer.
    if (hostBits >= 2) {
        ++run.first;
        --run.last;
    }
    return run;
}

Run ParseRun(const std::string& part, std::size_t dash) {
    const auto first = DottedAddress(part.substr(0, dash));
    if (!first) throw Bad(part, "'" + part.substr(0, dash) + "' is no IPv4 address");
    const std::string end = part.substr(dash + 1);
    auto last = DottedAddress(end);
    if (!last) {
        const auto octet = ParseNumber(end, 0, 255);
        if (!octet) throw Bad(part, "'" + end + "' is neither an address nor a last octet");
        last = (*first & 0xFFFFFF00u) | static_cast<std::uint32_t>(*octet);
    }
    if (*last < *first) throw Bad(part, "the run ends before it starts");
    return {*first, *last};
}

Run ParsePart(const std::string& part) {
    if (const std::size_t slash = part.find('/'); slash != std::string::npos)
        return ParseBlock(part, slash);
    if (const std::size_t dash = part.find('-');
        dash != std::string::npos && DottedAddress(part.substr(0, dash)))
        return ParseRun(part, dash);
    const auto ip = DottedAddress(part) ? DottedAddress(part) : tools::ResolveIpv4(part);
    if (!ip) throw Bad(part, "no IPv4 address is known for " + part);
    return {*ip, *ip};
}

}  // namespace

void AddNetAddresses(const std::string& text, std::vector<std::uint32_t>& addresses) {
    std::unordered_set<std::uint32_t> seen(addresses.begin(), addresses.end());
    std::size_t at = 0;
    do {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string part = text.substr(at, comma - at);
        at = comma + 1;
        if (part.empty()) throw Bad(text, "an empty part names no address");
        const Run run = ParsePart(part);
        if (std::uint64_t{run.last} - run.first + addresses.size() >= MostNetAddresses)
            throw Bad(part, "more than " + std::to_string(MostNetAddresses) + " addresses in all");
        for (std::uint64_t ip = run.first; ip <= run.last; ++ip)
            if (seen.insert(static_cast<std::uint32_t>(ip)).second)
                addresses.push_back(static_cast<std::uint32_t>(ip));
    } while (at <= text.size());
}

}  // namespace mox::print
