#include "moxprint/HexTextCheck.h"

#include <cctype>
#include <string>

#include "moxprint/Failures.h"

namespace mox::print {

void CheckHexText(std::string_view hexText, const std::string& what) {
    bool anyDigit = false;
    for (std::size_t i = 0; i < hexText.size(); ++i) {
        const char c = hexText[i];
        if (c == ' ' || c == '\r' || c == '\n') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            throw UsageError(what + ": '" + std::string(1, c) + "' at " + std::to_string(i + 1) +
                             " is not a hex digit; write bytes as pairs of 0-9 and A-F between "
                             "spaces, such as --hex \"1B 40\"");
        }
        anyDigit = true;
    }
    if (!anyDigit) {
        throw UsageError(what + (hexText.empty() ? " is empty" : " has no bytes") +
                         "; give the bytes to send, as --hex \"1B 40\"");
    }
}

std::vector<std::uint8_t> HexTextBytes(const std::string& what, std::string_view hexText) {
    CheckHexText(hexText, what);
    const auto isBlank = [&](std::size_t at) {
        return at == hexText.size() || hexText[at] == ' ' || hexText[at] == '\r' ||
               hexText[at] == '\n';
    };
    std::vector<std::uint8_t> bytes;
    for (std::size_t at = 0; at < hexText.size();) {
        if (isBlank(at)) {
            ++at;
            continue;
        }
        const bool alone = isBlank(at + 1);
        const std::string pair(hexText.substr(at, alone ? 1 : 2));
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(pair, nullptr, 16)));
        at += 2;
    }
    return bytes;
}

}  // namespace mox::print
