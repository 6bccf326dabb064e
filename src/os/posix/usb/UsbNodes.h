#pragma once
// Where the device nodes of USB printers lie below the device-node folder: the kernel printer
// driver's below usb/ (usb/lp0), usbfs's below bus/usb/ (bus/usb/001/002). The listing gives
// these paths, and CreateFileW knows a USB device by them.

#include <optional>
#include <string>
#include <string_view>

#include "os/posix/usb/UsbRoots.h"

namespace mox::platform::posix {

enum class UsbNodeKind { PrinterDriver, Usbfs };

// node: the name the printer driver gave the interface, such as lp0. Throws std::bad_alloc.
std::string PrinterDriverNodePath(const UsbRoots& roots, std::string_view node);
// node: the usbfs node as the device's uevent names it, such as bus/usb/001/002. Throws
// std::bad_alloc.
std::string UsbfsNodePath(const UsbRoots& roots, std::string_view node);

// Nothing for a path outside both folders. Throws std::bad_alloc.
std::optional<UsbNodeKind> UsbNodeKindOf(std::string_view path, const UsbRoots& roots);

}  // namespace mox::platform::posix
