#include "os/win32/UsbPathIds.h"

#include <cstddef>

namespace mox::platform::win32 {

namespace {

constexpr std::size_t VendorOffset = 8;
constexpr std::size_t ProductOffset = 17;
constexpr std::size_t HexDigits = 4;

char16_t LowerAsciiLetter(char16_t c) noexcept {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

std::optional<std::uint16_t> HexDigitValue(char16_t c) noexcept {
    c = LowerAsciiLetter(c);
    if (c >= u'0' && c <= u'9') return static_cast<std::uint16_t>(c - u'0');
    if (c >= u'a' && c <= u'f') return static_cast<std::uint16_t>(c - u'a' + 10);
    return std::nullopt;
}

// name is "vid_" or "pid_", in lower case.
std::optional<std::uint16_t> IdAt(std::u16string_view path, std::size_t offset,
                                  std::u16string_view name) noexcept {
    if (path.size() < offset + name.size() + HexDigits) return std::nullopt;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (LowerAsciiLetter(path[offset + i]) != name[i]) return std::nullopt;
    }
    std::uint16_t id = 0;
    for (std::size_t i = 0; i < HexDigits; ++i) {
        const std::optional<std::uint16_t> digit = HexDigitValue(path[offset + name.size() + i]);
        if (!digit) return std::nullopt;
        id = static_cast<std::uint16_t>(id * 16 + *digit);
    }
    return id;
}

}  // namespace

UsbPathIds ReadUsbPathIds(std::u16string_view path) noexcept {
    return {IdAt(path, VendorOffset, u"vid_"), IdAt(path, ProductOffset, u"pid_")};
}

}  // namespace mox::platform::win32
