#include "os/posix/usb/UsbOpen.h"

#include <unistd.h>

#include <cerrno>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "os/posix/Errors.h"
#include "os/posix/HandleRecords.h"
#include "os/posix/files/DeviceOpen.h"
#include "os/posix/usb/UsbBulk.h"
#include "os/posix/usb/UsbPaths.h"
#include "os/posix/usb/UsbRoots.h"
#include "os/posix/usb/UsbSysfs.h"

namespace mox::platform::posix {

namespace {

constexpr CommTimeouts UsbTimeouts{0, 20, 20, 0, 0};

struct UsbNode {
    std::string path;
    // The printer driver's node, read and written as a file; else the usbfs node, for libusb.
    bool ofPrinterDriver;
};

// Where the device the path names is reached now; nothing, with the Win32 error, when it is not
// present (or never was).
std::optional<UsbNode> NodeFor(std::string_view path, const UsbRoots& roots, Dword& error) {
    std::vector<UsbDeviceEntry> present;
    if (!ListUsbDevices(roots.sysfs, present)) {
        error = Win32ErrorFromErrno(errno);
        return std::nullopt;
    }
    error = ErrorFileNotFound;
    const std::optional<NamedUsbInterface> named = FindUsbInterface(path, present);
    if (!named) return std::nullopt;
    const UsbDeviceEntry& device = *named->device;
    if (const UsbInterfaceEntry* printer = device.PrinterInterface();
        printer != nullptr && printer->printerNode) {
        std::string node = std::string(roots.devices) + "/usb/" + *printer->printerNode;
        if (access(node.c_str(), F_OK) == 0) return UsbNode{std::move(node), true};
    }
    if (device.usbfsNode.empty()) return std::nullopt;
    return UsbNode{std::string(roots.devices) + "/" + device.usbfsNode, false};
}

OsHandle Open(std::string_view path, Dword shareMode) {
    Dword error = ErrorSuccess;
    const std::optional<UsbNode> node = NodeFor(path, SystemUsbRoots(), error);
    if (!node) return FailOpen(error);
    UniqueFd fd = OpenDeviceNode(node->path, shareMode, error);
    if (!fd.IsOpen()) return FailOpen(error);
    HandleRecord record;
    record.timeouts = UsbTimeouts;
    if (!node->ofPrinterDriver) {
        record.usb = ClaimUsbBulkDevice(fd.Get(), error);
        if (!record.usb) return FailOpen(error);
    }
    if (!StartHandleRecord(fd.Get(), std::move(record))) return FailOpen(ErrorNotEnoughMemory);
    return fd.Release();
}

}  // namespace

OsHandle OpenUsbDevice(std::string_view path, Dword shareMode, Dword creationDisposition) noexcept {
    if (creationDisposition != OpenExisting) return FailOpen(ErrorInvalidParameter);
    try {
        return Open(path, shareMode);
    } catch (const std::bad_alloc&) {
        return FailOpen(ErrorNotEnoughMemory);
    }
}

}  // namespace mox::platform::posix
