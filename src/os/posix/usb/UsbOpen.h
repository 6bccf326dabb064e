#pragma once
// CreateFile on a USB interface path (\\?\usb#...): the device is looked up afresh in sysfs,
// then opened through the node of the kernel's printer driver when that driver holds its
// printer interface, else through libusb on its usbfs node. Reads of n bytes wait at most
// 20 n + 20 ms; writes wait as long as the device takes.

#include <string_view>

#include "os/Platform.h"

namespace mox::platform::posix {

OsHandle OpenUsbDevice(std::string_view path, Dword shareMode, Dword creationDisposition) noexcept;

}  // namespace mox::platform::posix
