#pragma once
// The two tests that tell from an interface's narrow device path whether it is the printer
// wanted. The path reads \\?\usb#vid_XXXX&pid_YYYY#...: the vendor text stands at offset 8, the
// product text at offset 17; letters A to Z count in either case.

#include <cstdint>
#include <string_view>

namespace mox {

// Tried in this order; the case of the letters is as it always was, and does not matter.
inline constexpr std::string_view UsbPrinterVendorIds[] = {"vid_067b", "vid_0416", "vid_1cbe",
                                                           "vid_0483", "vid_0471", "vid_1FC9"};

// The eight characters at offset 8 are one of UsbPrinterVendorIds.
bool NamesListedPrinterVendor(std::string_view path) noexcept;

// vid_vvvv and pid_pppp (four lower-case hex digits each) both lie wholly inside the
// 17 characters from offset 8.
bool NamesVendorAndProduct(std::string_view path, std::uint16_t vid, std::uint16_t pid) noexcept;

}  // namespace mox
