#include "os/posix/usb/UsbOpen.h"

#include <new>
#include <utility>

#include "os/posix/HandleRecords.h"
#include "os/posix/files/DeviceOpen.h"
#include "os/posix/usb/UsbBulk.h"

namespace mox::platform::posix {

namespace {

constexpr CommTimeouts UsbTimeouts{0, 20, 20, 0, 0};

OsHandle Open(const std::string& path, UsbNodeKind kind, Dword shareMode) {
    Dword error = ErrorSuccess;
    UniqueFd fd = OpenDeviceNode(path, shareMode, error);
    if (!fd.IsOpen()) return FailOpen(error);
    HandleRecord record;
    record.timeouts = UsbTimeouts;
    if (kind == UsbNodeKind::Usbfs) {
        record.usb = ClaimUsbBulkDevice(fd.Get(), error);
        if (!record.usb) return FailOpen(error);
    }
    if (!StartHandleRecord(fd.Get(), std::move(record))) return FailOpen(ErrorNotEnoughMemory);
    return fd.Release();
}

}  // namespace

OsHandle OpenUsbNode(const std::string& path, UsbNodeKind kind, Dword shareMode,
                     Dword creationDisposition) noexcept {
    if (creationDisposition != OpenExisting) return FailOpen(ErrorInvalidParameter);
    try {
        return Open(path, kind, shareMode);
    } catch (const std::bad_alloc&) {
        return FailOpen(ErrorNotEnoughMemory);
    }
}

}  // namespace mox::platform::posix
