#pragma once
// The present USB devices as sysfs describes them under <sysfs>/bus/usb/devices: each device
// with its IDs and usbfs node, and the interfaces of its active configuration.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mox::platform::posix {

inline constexpr std::uint8_t UsbPrinterClass = 7;

struct UsbInterfaceEntry {
    // The sysfs name, such as 1-1.2:1.0.
    std::string name;
    std::uint8_t interfaceClass = 0;
    // The node name the kernel's printer driver gave the interface (lp0), when it holds it.
    std::optional<std::string> printerNode;
};

struct UsbDeviceEntry {
    // The bus-port name, such as 1-1.2.
    std::string name;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    // The usbfs node below the device-node folder, such as bus/usb/001/004; empty when unknown.
    std::string usbfsNode;
    // In interface order.
    std::vector<UsbInterfaceEntry> interfaces;

    // The first printer-class interface; null when there is none.
    const UsbInterfaceEntry* PrinterInterface() const noexcept;
};

// Every present device but the root hubs, ordered by bus and then port by port, so that the
// same devices always come in the same order. No USB bus at all is no device. False, with errno
// set, when the devices folder exists but cannot be read. Throws std::bad_alloc.
bool ListUsbDevices(std::string_view sysfsRoot, std::vector<UsbDeviceEntry>& devices);

}  // namespace mox::platform::posix
