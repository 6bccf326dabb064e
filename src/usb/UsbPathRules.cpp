#include "usb/UsbPathRules.h"

#include <algorithm>
#include <array>

namespace mox {

namespace {

constexpr std::size_t VendorOffset = 8;
constexpr std::size_t VendorTextLength = 8;
// From the vendor text to the end of the product text: vid_XXXX&pid_YYYY.
constexpr std::size_t IdWindowLength = 17;

char LowerAsciiLetter(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept {
    return std::ranges::equal(
        a, b, [](char x, char y) { return LowerAsciiLetter(x) == LowerAsciiLetter(y); });
}

// Fewer characters where the path ends sooner.
std::string_view PartAt(std::string_view path, std::size_t offset, std::size_t length) noexcept {
    return offset < path.size() ? path.substr(offset, length) : std::string_view{};
}

// "vid_" or "pid_" and four lower-case hex digits.
using IdText = std::array<char, 8>;

IdText MakeIdText(std::string_view name, std::uint16_t id) noexcept {
    constexpr char digits[] = "0123456789abcdef";
    IdText text{name[0], name[1], name[2], '_'};
    for (int i = 0; i < 4; ++i) text[4 + i] = digits[(id >> (12 - 4 * i)) & 0xF];
    return text;
}

bool Contains(std::string_view text, const IdText& part) noexcept {
    return text.find(std::string_view(part.data(), part.size())) != std::string_view::npos;
}

}  // namespace

bool NamesListedPrinterVendor(std::string_view path) noexcept {
    const std::string_view vendor = PartAt(path, VendorOffset, VendorTextLength);
    return std::ranges::any_of(UsbPrinterVendorIds, [vendor](std::string_view listed) {
        return EqualIgnoringAsciiCase(vendor, listed);
    });
}

bool NamesVendorAndProduct(std::string_view path, std::uint16_t vid, std::uint16_t pid) noexcept {
    std::array<char, IdWindowLength> lowered{};
    const std::string_view part = PartAt(path, VendorOffset, IdWindowLength);
    std::ranges::transform(part, lowered.begin(), LowerAsciiLetter);
    const std::string_view window(lowered.data(), part.size());
    return Contains(window, MakeIdText("vid", vid)) && Contains(window, MakeIdText("pid", pid));
}

}  // namespace mox
