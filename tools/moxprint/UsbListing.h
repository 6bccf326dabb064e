#pragma once
// The USB printers and devices the library's discovery sees, and which of them its opens take.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/UsbDevices.h"

namespace mox::print {

// The library looks at this many interfaces of each class.
inline constexpr std::size_t UsbInterfacesLookedAt = 20;

struct UsbListing {
    std::vector<tools::UsbInterface> printers;  // printer-class interfaces, for OpenUsb
    std::vector<tools::UsbInterface> devices;   // every device, for OpenUsbEx
};

// Throws PrinterFailure when the platform cannot list them.
UsbListing ListUsb();
// A vendor OpenUsb takes.
bool IsListedUsbVendor(std::uint16_t vendorId);
// "0416:5011"
std::string UsbIds(const tools::UsbInterface& usb);
// The printers among those looked at, each once by its IDs: what usb:VID:PID opens.
std::vector<tools::UsbInterface> UsbPrintersToAsk(const UsbListing& listing);

}  // namespace mox::print
