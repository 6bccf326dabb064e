#include "moxprint/PortAddress.h"

#include <cctype>
#include <vector>

#include "moxprint/CommandLine.h"
#include "moxprint/Failures.h"
#include "platform/Sockets.h"

namespace mox::print {
namespace {

std::vector<std::string> SplitAtColons(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (std::size_t colon; (colon = text.find(':', at)) != std::string::npos; at = colon + 1)
        parts.push_back(text.substr(at, colon - at));
    parts.push_back(text.substr(at));
    return parts;
}

std::string Joined(const std::vector<std::string>& parts, std::size_t from, std::size_t to) {
    std::string joined;
    for (std::size_t i = from; i < to; ++i) joined += (i > from ? ":" : "") + parts[i];
    return joined;
}

UsageError BadPort(const std::string& text, const std::string& why, const std::string& example) {
    return UsageError("--to " + text + ": " + why + "; type " + example);
}

void ParseNet(const std::vector<std::string>& parts, PortAddress& address) {
    const std::string example = "net:HOST[:PORT], e.g. --to net:192.168.1.100:9100";
    if (parts.size() < 2 || parts.size() > 3 || parts[1].empty())
        throw BadPort(address.text, "give the printer's address", example);
    if (parts.size() == 3) {
        const auto port = ParseNumber(parts[2], 1, 65535);
        if (!port)
            throw BadPort(address.text, "the port must be a number from 1 to 65535", example);
        address.port = static_cast<std::uint16_t>(*port);
    }
    const auto ip = tools::ResolveIpv4(parts[1]);
    if (!ip) throw BadPort(address.text, "no IPv4 address is known for " + parts[1], example);
    address.ip = *ip;
}

void ParseCom(const std::vector<std::string>& parts, PortAddress& address) {
    const std::string example = "com:NAME[:BAUD[:8N1]], e.g. --to com:COM3:9600:8N1";
    std::size_t end = parts.size();
    if (end > 2 && ParseLineFrame(parts[end - 1], address)) --end;
    if (end > 2) {
        const auto baud = ParseNumber(parts[end - 1], 1, 4000000);
        if (!baud) {
            throw BadPort(address.text,
                          "'" + parts[end - 1] + "' is neither a baud rate nor a frame like 8N1",
                          example);
        }
        address.baudRate = static_cast<std::uint32_t>(*baud);
        --end;
    }
    address.name = Joined(parts, 1, end);
    if (address.name.empty()) throw BadPort(address.text, "give the port's name", example);
}

void ParseUsb(const std::vector<std::string>& parts, PortAddress& address) {
    const std::string example = "usb, or usb:VID:PID in hex, e.g. --to usb:0416:5011";
    if (parts.size() == 1) return;
    if (parts.size() != 3) throw BadPort(address.text, "give both IDs or neither", example);
    for (std::size_t i = 1; i <= 2; ++i) {
        const auto id = ParseUsbId(parts[i]);
        if (!id) throw BadPort(address.text, "'" + parts[i] + "' is not a 16-bit hex ID", example);
        (i == 1 ? address.vendorId : address.productId) = *id;
    }
}

}  // namespace

// 8N1: data bits 4 to 8, parity N, O, E, M or S, stop bits 1, 1.5 or 2.
bool ParseLineFrame(const std::string& frame, PortAddress& address) {
    static const std::string Parities = "NOEMS";
    if (frame.size() < 3 || frame[0] < '4' || frame[0] > '8') return false;
    const std::size_t parity = Parities.find(static_cast<char>(std::toupper(frame[1])));
    const std::string stop = frame.substr(2);
    if (parity == std::string::npos || (stop != "1" && stop != "1.5" && stop != "2")) return false;
    address.byteSize = static_cast<std::uint32_t>(frame[0] - '0');
    address.parity = static_cast<std::uint32_t>(parity);
    address.stopBits = stop == "1" ? 0 : stop == "1.5" ? 1 : 2;
    return true;
}

std::optional<std::uint16_t> ParseUsbId(std::string digits) {
    if (digits.rfind("0x", 0) == 0 || digits.rfind("0X", 0) == 0) digits = digits.substr(2);
    const auto id = digits.size() <= 4 ? ParseNumber(digits, 0, 0xFFFF, 16) : std::nullopt;
    if (!id) return std::nullopt;
    return static_cast<std::uint16_t>(*id);
}

PortAddress ParsePortAddress(const std::string& text) {
    const std::vector<std::string> parts = SplitAtColons(text);
    std::string kind = parts[0];
    for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    PortAddress address;
    address.kind = PortKind::Net;
    address.text = text;
    if (kind == "net") {
        ParseNet(parts, address);
    } else if (kind == "com") {
        address.kind = PortKind::Com;
        ParseCom(parts, address);
    } else if (kind == "lpt") {
        address.kind = PortKind::Lpt;
        address.name = Joined(parts, 1, parts.size());
        if (address.name.empty())
            throw BadPort(text, "give the port's name", "lpt:NAME, e.g. --to lpt:LPT1");
    } else if (kind == "usb") {
        address.kind = PortKind::Usb;
        ParseUsb(parts, address);
    } else {
        throw UsageError("--to " + text + ": unknown port kind '" + parts[0] + "'; type " +
                         PortForms);
    }
    return address;
}

std::string FormatIpv4(std::uint32_t ip) {
    return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 0xFF) + "." +
           std::to_string((ip >> 8) & 0xFF) + "." + std::to_string(ip & 0xFF);
}

PortAddress PortAddressOption(const Options& options) {
    const auto to = options.Value("--to");
    if (!to) throw UsageError("give the printer with --to PORT, e.g. --to net:192.168.1.100");
    return ParsePortAddress(*to);
}

}  // namespace mox::print
