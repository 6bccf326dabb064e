#pragma once
// A USB printer reached through libusb, on the usbfs descriptor the backend opened: one
// interface claimed for the life of the handle, bulk OUT for writes and bulk IN for reads.

#include <memory>

#include "os/Platform.h"

namespace mox::platform::posix {

class UsbBulkDevice;

struct UsbBulkDeviceDeleter {
    void operator()(UsbBulkDevice* device) const noexcept;
};
using UsbBulkDevicePtr = std::unique_ptr<UsbBulkDevice, UsbBulkDeviceDeleter>;

// Wraps the open descriptor without any device discovery of libusb's own and claims the first
// printer-class interface with a bulk OUT endpoint, else the first interface with one, taking
// it from a kernel driver that holds it. Null, with the Win32 error number in error, on failure.
// The descriptor must stay open until the device is released.
UsbBulkDevicePtr ClaimUsbBulkDevice(int fd, Dword& error) noexcept;

// WriteFile and ReadFile on the claimed interface, with the handle's time-outs as Windows
// computes them; a total of 0 waits without end. A read ends with the first transfer that
// brings bytes.
Bool WriteUsbBulk(UsbBulkDevice& device, const void* data, Dword count, Dword* written,
                  const CommTimeouts& timeouts) noexcept;
Bool ReadUsbBulk(UsbBulkDevice& device, void* buffer, Dword count, Dword* read,
                 const CommTimeouts& timeouts) noexcept;

}  // namespace mox::platform::posix
