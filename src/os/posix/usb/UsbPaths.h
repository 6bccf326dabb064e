#pragma once
// Device paths of USB interfaces in the layout Windows gives them, so that what reads a path
// finds the vendor and product at the same offsets:
//   \\?\usb#vid_067b&pid_2305#<instance>#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}
// The instance is the device's serial number, or its bus-port name where the serial cannot
// serve (none, characters a path cannot carry, or shared with another present device of the
// same IDs).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/Platform.h"
#include "os/posix/usb/UsbSysfs.h"

namespace mox::platform::posix {

// The printer class lists each device's printer interface; the device class every device.
enum class UsbInterfaceKind { Printer, Device };

// Nothing for a class this backend has no interfaces of.
std::optional<UsbInterfaceKind> UsbInterfaceKindOf(const Guid& interfaceClass) noexcept;

// Begins with \\?\usb#, in any letter case.
bool IsUsbDevicePath(std::string_view path) noexcept;

// The paths of the present interfaces of the kind, in the devices' order. Throws std::bad_alloc.
std::vector<std::string> UsbInterfacePaths(const std::vector<UsbDeviceEntry>& present,
                                           UsbInterfaceKind kind);

struct NamedUsbInterface {
    const UsbDeviceEntry* device;
    UsbInterfaceKind kind;
};

// The present interface whose path this is, compared ignoring letter case; nothing when none
// is. Throws std::bad_alloc.
std::optional<NamedUsbInterface> FindUsbInterface(std::string_view path,
                                                  const std::vector<UsbDeviceEntry>& present);

}  // namespace mox::platform::posix
