// The USB interface listing over sysfs: each present device of the class, in sysfs order, with
// the node it opens through and its IDs. sysfs lists no default and no removed interface, so
// every one is active.

#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "os/Platform.h"
#include "os/posix/Errors.h"
#include "os/posix/usb/UsbNodes.h"
#include "os/posix/usb/UsbRoots.h"
#include "os/posix/usb/UsbSysfs.h"

namespace mox::platform {

namespace {

using namespace posix;

// The printer driver's node where the driver holds the printer interface, else the usbfs node
// for libusb; empty when the device has neither.
std::string NodeOf(const UsbDeviceEntry& device, const UsbRoots& roots) {
    if (const UsbInterfaceEntry* printer = device.PrinterInterface();
        printer != nullptr && printer->printerNode) {
        std::string node = PrinterDriverNodePath(roots, *printer->printerNode);
        if (access(node.c_str(), F_OK) == 0) return node;
    }
    return device.usbfsNode.empty() ? std::string{} : UsbfsNodePath(roots, device.usbfsNode);
}

// Node paths are kernel names below the roots, so ASCII; a path that is not gives none.
std::u16string WidenedAscii(const std::string& path) {
    std::u16string wide;
    for (const char c : path) {
        if (static_cast<unsigned char>(c) >= 0x80) return {};
        wide.push_back(static_cast<char16_t>(c));
    }
    return wide;
}

UsbInterface InterfaceOf(const UsbDeviceEntry& device, const UsbRoots& roots) {
    UsbInterface interface;
    interface.path = WidenedAscii(NodeOf(device, roots));
    interface.vendorId = device.vendorId;
    interface.productId = device.productId;
    interface.active = true;
    return interface;
}

}  // namespace

std::optional<std::vector<UsbInterface>> ListUsbInterfaces(UsbInterfaceClass interfaceClass,
                                                           std::size_t maxCount) {
    const UsbRoots roots = SystemUsbRoots();
    std::vector<UsbDeviceEntry> present;
    if (!ListUsbDevices(roots.sysfs, present)) {
        SetLastError(Win32ErrorFromErrno(errno));
        return std::nullopt;
    }
    std::vector<UsbInterface> interfaces;
    for (const UsbDeviceEntry& device : present) {
        if (interfaces.size() == maxCount) break;
        if (interfaceClass == UsbInterfaceClass::Printer && device.PrinterInterface() == nullptr) {
            continue;
        }
        interfaces.push_back(InterfaceOf(device, roots));
    }
    return interfaces;
}

}  // namespace mox::platform
