#pragma once
// The port a job goes to, as given to --to: net:HOST[:PORT], com:NAME[:BAUD[:8N1]], lpt:NAME or
// usb[:VID:PID].

#include <cstdint>
#include <optional>
#include <string>

#include "MoxPrinterDll.h"

namespace mox::print {

// The library's port kinds, as the printer-data calls take them.
enum class PortKind : std::int32_t {
    Usb = MOX_KIND_USB,
    Com = MOX_KIND_COM,
    Net = MOX_KIND_NET,
    Lpt = MOX_KIND_LPT,
};

struct PortAddress {
    PortKind kind = PortKind::Net;
    std::string text;

    // net
    std::uint32_t ip = 0;
    std::uint16_t port = 9100;
    // com and lpt
    std::string name;
    // com line settings, in the library's terms
    std::uint32_t baudRate = 9600;
    std::uint32_t byteSize = 8;
    std::uint32_t parity = 0;
    std::uint32_t stopBits = 0;
    // usb: absent for the first printer of a listed vendor
    std::optional<std::uint16_t> vendorId;
    std::optional<std::uint16_t> productId;
};

inline constexpr const char* PortForms =
    "net:HOST[:PORT], com:NAME[:BAUD[:8N1]], lpt:NAME or usb[:VID:PID]";

// A serial line's frame such as 8N1 (data bits 4 to 8, parity N, O, E, M or S, stop bits 1, 1.5
// or 2) into `address`; false, leaving it as it was, for any other text.
bool ParseLineFrame(const std::string& frame, PortAddress& address);
// A 16-bit hex ID, with or without 0x.
std::optional<std::uint16_t> ParseUsbId(std::string digits);

// Throws UsageError, saying what to type instead.
PortAddress ParsePortAddress(const std::string& text);

class Options;
// The port that --to names; a usage error when it is missing or malformed.
PortAddress PortAddressOption(const Options& options);

// 192.168.1.100 for 0xC0A80164.
std::string FormatIpv4(std::uint32_t ip);

}  // namespace mox::print
