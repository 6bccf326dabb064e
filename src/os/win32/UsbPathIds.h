#pragma once
// The vendor and product IDs a USB interface path carries where Windows writes them:
// \\?\usb#vid_XXXX&pid_YYYY#..., the vendor text at offset 8 and the product text at offset 17,
// the letters in either case.

#include <cstdint>
#include <optional>
#include <string_view>

namespace mox::platform::win32 {

struct UsbPathIds {
    std::optional<std::uint16_t> vendorId;
    std::optional<std::uint16_t> productId;
};

// Each ID where its text (vid_ or pid_ and four hex digits) stands whole at its offset; nothing
// for it otherwise.
UsbPathIds ReadUsbPathIds(std::u16string_view path) noexcept;

}  // namespace mox::platform::win32
