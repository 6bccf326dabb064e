/*
 * Parses a device URI into a DeviceUri, throwing UriError with the reason for what it cannot
 * accept. ParseDeviceUri cuts off the query, sorts the rest into network, USB or device path, and
 * only then applies the options, because baud and format are checked against the port kind. Text
 * is split at its separators before Decoded turns %XX into bytes, so an encoded separator stays
 * part of its name or value.
 */
#include "cups/DeviceUri.h"

#include <cctype>
#include <map>
#include <optional>
#include <set>

#include "moxprint/CommandLine.h"

namespace mox::cups {
namespace {

using print::PortKind;

// Gives 0 to 15, or -1 for any other character; the unsigned cast keeps std::tolower defined for
// negative chars.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

// %XX as the byte it stands for.
std::string Decoded(const std::string& text, const std::string& uri) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // Both digits must lie inside the text: in a%4 the '%' is at 1, and 1 + 2 < 3 fails, so it
        // is refused. %2F gives 2 * 16 + 15 = 47, a slash.
        const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
        if (low < 0) throw UriError(uri + ": '%' must be followed by two hex digits");
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

std::map<std::string, std::string> QueryOptions(const std::string& query, const std::string& uri) {
    std::map<std::string, std::string> options;
    // An empty query gives no options. Otherwise the position may reach the size, so that a
    // trailing '&' leaves an empty pair and is refused rather than ignored.
    for (std::size_t at = 0; at <= query.size() && !query.empty();) {
        std::size_t end = query.find('&', at);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(at, end - at);
        const std::size_t equals = pair.find('=');
        if (pair.empty() || equals == std::string::npos || equals == 0)
            throw UriError(uri + ": option '" + pair + "' is not NAME=VALUE");
        const std::string name = Decoded(pair.substr(0, equals), uri);
        // Names are compared after decoding, so wait=1&%77ait=2 counts as given twice.
        if (!options.emplace(name, Decoded(pair.substr(equals + 1), uri)).second)
            throw UriError(uri + ": option '" + name + "' is given twice");
        at = end + 1;
    }
    return options;
}

std::chrono::seconds Seconds(const std::string& name, const std::string& value, std::int64_t least,
                             std::int64_t most, const std::string& uri) {
    const auto number = print::ParseNumber(value, least, most);
    if (!number)
        throw UriError(uri + ": " + name + "=" + value +
                       " must be a whole number of seconds from " + std::to_string(least) + " to " +
                       std::to_string(most));
    return std::chrono::seconds{*number};
}

void ApplyOption(const std::string& name, const std::string& value, DeviceUri& device,
                 const std::string& uri) {
    if (name == "confirm") {
        static const std::map<std::string, Confirm> modes = {
            {"auto", Confirm::Auto}, {"require", Confirm::Require}, {"off", Confirm::Off}};
        const auto mode = modes.find(value);
        if (mode == modes.end())
            throw UriError(uri + ": confirm=" + value + " must be auto, require or off");
        device.confirm = mode->second;
    } else if (name == "wait") {
        // wait and connect accept 0 and go up to a day, 24 * 3600 = 86400 seconds; the two
        // timeouts below need at least 1 and end at 600.
        device.wait = Seconds(name, value, 0, 24 * 3600, uri);
    } else if (name == "connect") {
        device.connect = Seconds(name, value, 0, 24 * 3600, uri);
    } else if (name == "timeout") {
        device.timeout = Seconds(name, value, 1, 600, uri);
    } else if (name == "confirm-timeout") {
        device.confirmTimeout = Seconds(name, value, 1, 600, uri);
    } else if (name == "baud" || name == "format") {
        if (device.address.kind != PortKind::Com)
            throw UriError(uri + ": " + name + "= is for serial ports only");
        if (name == "format" && !print::ParseLineFrame(value, device.address))
            throw UriError(uri + ": format=" + value +
                           " must be data bits, parity and stop bits, such as 8N1 or 7E2");
        if (name == "baud") {
            const auto baud = print::ParseNumber(value, 1, 4000000);
            if (!baud) throw UriError(uri + ": baud=" + value + " is no baud rate");
            device.address.baudRate = static_cast<std::uint32_t>(*baud);
        }
    } else {
        throw UriError(uri + ": unknown option '" + name +
                       "'; the options are confirm, wait, connect, timeout, confirm-timeout, "
                       "and for serial ports baud and format");
    }
}

// HOST[:PORT], with nothing after it but an optional slash.
void ParseNetwork(const std::string& authority, const std::string& rest, DeviceUri& device,
                  const std::string& uri) {
    device.address.kind = PortKind::Net;
    if (!rest.empty() && rest != "/")
        throw UriError(uri + ": a network printer's URI has no path; type moxprint://HOST[:PORT]");
    if (authority.find('@') != std::string::npos)
        throw UriError(uri + ": a network printer takes no user name");
    if (!authority.empty() && authority[0] == '[')
        throw UriError(uri + ": only IPv4 addresses and host names are supported");
    // Without a port, colon is npos and substr takes the whole authority; printer:9100 gives the
    // host printer and port 9100.
    const std::size_t colon = authority.rfind(':');
    device.host = Decoded(authority.substr(0, colon), uri);
    if (device.host.empty()) throw UriError(uri + ": give the printer's host name or address");
    if (colon != std::string::npos) {
        const auto port = print::ParseNumber(authority.substr(colon + 1), 1, 65535);
        if (!port) throw UriError(uri + ": the port must be a number from 1 to 65535");
        device.address.port = static_cast<std::uint16_t>(*port);
    }
}

void ParseUsb(const std::string& ids, DeviceUri& device, const std::string& uri) {
    device.address.kind = PortKind::Usb;
    // Plain usb sets no IDs, so the URI names no particular printer.
    if (ids.empty()) return;
    const std::size_t colon = ids.find(':');
    const auto vendor =
        colon == std::string::npos ? std::nullopt : print::ParseUsbId(ids.substr(0, colon));
    const auto product =
        colon == std::string::npos ? std::nullopt : print::ParseUsbId(ids.substr(colon + 1));
    if (!vendor || !product)
        throw UriError(uri + ": '" + ids +
                       "' is not VID:PID in hex; type moxprint:usb/0416:5011, or moxprint:usb");
    device.address.vendorId = vendor;
    device.address.productId = product;
}

}  // namespace

// Judges by the last path part alone: /dev/usb/lp0 is parallel because of lp0, /dev/ttyS0 is not.
// A path without a slash is taken whole.
bool IsParallelDevice(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    return name.rfind("lp", 0) == 0 || name.rfind("parport", 0) == 0;
}

DeviceUri ParseDeviceUri(const std::string& uri) {
    const std::string prefix = std::string(Scheme) + ":";
    if (uri.rfind(prefix, 0) != 0) throw UriError("'" + uri + "' is no " + Scheme + ": URI");
    const std::size_t question = uri.find('?');
    // Without a '?', question is npos and the count stays far beyond the body, so substr takes all
    // the rest.
    const std::string body = uri.substr(prefix.size(), question - prefix.size());
    const std::string query = question == std::string::npos ? "" : uri.substr(question + 1);
    // A '#' in a device name has to be written %23.
    if (uri.find('#') != std::string::npos) throw UriError(uri + ": a URI here has no '#'");

    DeviceUri device;
    device.address.text = uri;
    std::string path = body;
    if (body.rfind("//", 0) == 0) {
        // The search starts at 2 to pass the leading slashes: //host/ gives the authority host and
        // the rest /, while //host leaves the rest empty.
        const std::size_t slash = body.find('/', 2);
        const std::string authority = body.substr(2, slash - 2);
        const std::string rest = slash == std::string::npos ? "" : body.substr(slash);
        if (!authority.empty()) {
            ParseNetwork(authority, rest, device, uri);
            path.clear();
        } else {
            path = rest;  // moxprint:///dev/ttyS0
        }
    }
    if (path == "usb" || path.rfind("usb/", 0) == 0) {
        // usb and usb/ both mean no IDs; usb/0416:5011 passes on what follows the first four
        // characters.
        ParseUsb(path.size() > 4 ? path.substr(4) : "", device, uri);
    } else if (!path.empty() && path[0] == '/') {
        device.address.name = Decoded(path, uri);
        // The kind is judged from the decoded name; an absolute path that does not look parallel
        // counts as serial, and so accepts baud and format.
        device.address.kind = IsParallelDevice(device.address.name) ? PortKind::Lpt : PortKind::Com;
    } else if (device.host.empty()) {
        throw UriError(uri + ": give moxprint://HOST[:PORT], moxprint:/dev/NAME or moxprint:usb");
    }
    // The map yields options by name, not as typed, so when ApplyOption would refuse two of them,
    // the error tells of the one that sorts first.
    for (const auto& [name, value] : QueryOptions(query, uri))
        ApplyOption(name, value, device, uri);
    return device;
}

}  // namespace mox::cups
