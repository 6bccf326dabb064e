#include "usb/HexId.h"

#include <optional>

namespace mox {

namespace {

std::optional<std::uint32_t> HexDigitValue(char c) noexcept {
    if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
    return std::nullopt;
}

}  // namespace

std::int32_t ParseHexId(const char* text) noexcept {
    if (text == nullptr) return 0;
    std::uint32_t value = 0;
    for (int i = 0; i < MaxHexIdChars && text[i] != '\0'; ++i) {
        const std::optional<std::uint32_t> digit = HexDigitValue(text[i]);
        value = digit ? value * 16 + *digit : 0;
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace mox
