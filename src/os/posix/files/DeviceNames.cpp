#include "os/posix/files/DeviceNames.h"

#include <optional>

namespace mox::platform::posix {

namespace {

constexpr unsigned HighestPortNumber = 256;

bool EqualsIgnoringCase(std::string_view text, std::string_view upperCase) {
    if (text.size() != upperCase.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper != upperCase[i]) return false;
    }
    return true;
}

// The n of "<kind>n" for n in 1..256 written without leading zeros, as Windows names the ports.
std::optional<unsigned> PortNumber(std::string_view name, std::string_view kind) {
    if (name.size() <= kind.size() || !EqualsIgnoringCase(name.substr(0, kind.size()), kind)) {
        return std::nullopt;
    }
    const std::string_view digits = name.substr(kind.size());
    if (digits.size() > 3 || digits.front() == '0') return std::nullopt;
    unsigned number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    if (number > HighestPortNumber) return std::nullopt;
    return number;
}

}  // namespace

std::string DevicePathForName(std::string_view name) {
    constexpr std::string_view devicePrefix = "\\\\.\\";
    if (name.starts_with(devicePrefix)) name.remove_prefix(devicePrefix.size());
    if (const auto n = PortNumber(name, "COM")) return "/dev/ttyS" + std::to_string(*n - 1);
    if (const auto n = PortNumber(name, "LPT")) return "/dev/lp" + std::to_string(*n - 1);
    return std::string(name);
}

}  // namespace mox::platform::posix
