#include "printer/HexText.h"

#include <cstring>
#include <optional>

namespace mox {

namespace {

bool IsSeparator(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

std::optional<std::uint8_t> HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    return std::nullopt;
}

}  // namespace

std::uint32_t HexTextToBytes(const char* text, std::uint8_t* out) {
    const std::size_t n = std::strlen(text);
    std::uint32_t count = 0;
    std::size_t j = 0;
    while (j < n) {
        if (IsSeparator(text[j])) {
            ++j;
            continue;
        }
        const bool alone = j + 1 == n || IsSeparator(text[j + 1]);
        const std::optional<std::uint8_t> high = alone ? std::uint8_t{0} : HexDigitValue(text[j]);
        const std::optional<std::uint8_t> low = HexDigitValue(alone ? text[j] : text[j + 1]);
        if (!high || !low) return 0;
        out[count++] = static_cast<std::uint8_t>(*high * 16 + *low);
        // After a lone digit this also steps over the separator behind it.
        j += 2;
    }
    return count;
}

}  // namespace mox
