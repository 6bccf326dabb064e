#pragma once
// CreateFile on a USB printer's node: the printer driver's node is read and written as a file,
// the usbfs node through libusb on the interface it claims. Reads of n bytes wait at most
// 20 n + 20 ms; writes wait as long as the device takes.

#include <string>

#include "os/Platform.h"
#include "os/posix/usb/UsbNodes.h"

namespace mox::platform::posix {

OsHandle OpenUsbNode(const std::string& path, UsbNodeKind kind, Dword shareMode,
                     Dword creationDisposition) noexcept;

}  // namespace mox::platform::posix
