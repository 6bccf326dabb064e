#include "moxprint/HexTextCheck.h"

#include <cctype>
#include <string>

#include "moxprint/Failures.h"

namespace mox::print {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

}  // namespace

void CheckHexText(std::string_view hexText, const std::string& what) {
    const auto refuse = [&](std::size_t at, const std::string& why) {
        return UsageError(what + ": '" + std::string(1, hexText[at]) + "' at " +
                          std::to_string(at + 1) + " " + why +
                          "; write bytes as pairs of 0-9 and A-F between spaces, such as --hex "
                          "\"1B 40\"");
    };
    bool anyDigit = false;
    std::size_t runStart = 0;
    for (std::size_t i = 0; i <= hexText.size(); ++i) {
        if (i == hexText.size() || IsBlank(hexText[i])) {
            // The library would read the last digit of an odd run as a byte of its own: "1B 4"
            // sends 04, which is rarely what was meant.
            if ((i - runStart) % 2 == 1) throw refuse(i - 1, "stands alone");
            runStart = i + 1;
            continue;
        }
        if (!std::isxdigit(static_cast<unsigned char>(hexText[i])))
            throw refuse(i, "is not a hex digit");
        anyDigit = true;
    }
    if (!anyDigit) {
        throw UsageError(what + (hexText.empty() ? " is empty" : " has no bytes") +
                         "; give the bytes to send, as --hex \"1B 40\"");
    }
}

std::vector<std::uint8_t> HexTextBytes(const std::string& what, std::string_view hexText) {
    CheckHexText(hexText, what);
    std::vector<std::uint8_t> bytes;
    for (std::size_t at = 0; at < hexText.size();) {
        if (IsBlank(hexText[at])) {
            ++at;
            continue;
        }
        const std::string pair(hexText.substr(at, 2));
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(pair, nullptr, 16)));
        at += 2;
    }
    return bytes;
}

}  // namespace mox::print
