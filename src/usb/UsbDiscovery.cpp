// USB printers found among the platform's USB interfaces: by the list of printer vendors in the
// printer class, or by vendor and product ID among all USB devices; the first that matches is
// opened and entered.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "DeviceFile.h"
#include "MoxPrinterDll.h"
#include "PortTables.h"
#include "usb/UsbDiscovery.h"

using namespace mox;
using namespace mox::platform;

namespace {

// Interfaces past the first this many are never looked at.
constexpr std::size_t MaxUsbInterfaceScan = 20;

// Any of them will do; their order plays no part, since the first interface that names one wins.
constexpr std::uint16_t UsbPrinterVendorIds[] = {0x067B, 0x0416, 0x1CBE, 0x0483, 0x0471, 0x1FC9};

// An interface that is also the default, or removed, is passed over.
bool IsExactlyActive(const UsbInterface& interface) noexcept {
    return interface.active && !interface.isDefault && !interface.removed;
}

bool HasListedPrinterVendor(const UsbInterface& interface) noexcept {
    return interface.vendorId && std::ranges::find(UsbPrinterVendorIds, *interface.vendorId) !=
                                     std::end(UsbPrinterVendorIds);
}

// Nothing when there is no list, or no memory for it.
std::optional<std::vector<UsbInterface>> ListInterfaces(UsbInterfaceClass interfaceClass) {
    try {
        return ListUsbInterfaces(interfaceClass, MaxUsbInterfaceScan);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

OwnedHandle OpenInterface(const std::u16string& path) {
    try {
        return OwnedHandle{OpenDeviceW(path)};
    } catch (const std::bad_alloc&) {
        return OwnedHandle{InvalidHandleValue};
    }
}

EnteredUsbDevice EnterDevice(OwnedHandle device, UsbPortEntry entry) {
    if (!device.IsOpen()) return MOX_USB_OPEN_FAILED;
    entry.owner = Share(device);
    if (!entry.owner) return MOX_USB_OPEN_FAILED;
    const std::uint32_t handle = UsbPortTable.AppendEntry(entry);
    if (handle == 0) return MOX_USB_OPEN_FAILED;
    return {static_cast<int32_t>(handle), std::move(entry.owner)};
}

// matches(interface) picks the interface; entry is what the table gets besides the handle.
template <typename Matches>
EnteredUsbDevice OpenFirstMatching(UsbInterfaceClass interfaceClass, const UsbPortEntry& entry,
                                   Matches&& matches) {
    const std::optional<std::vector<UsbInterface>> interfaces = ListInterfaces(interfaceClass);
    if (!interfaces) return MOX_USB_NO_INTERFACE_LIST;
    for (const UsbInterface& interface : *interfaces) {
        if (!IsExactlyActive(interface)) continue;
        if (interface.path.empty()) return MOX_USB_NO_DEVICE_PATH;
        if (!matches(interface)) continue;
        return EnterDevice(OpenInterface(interface.path), entry);
    }
    return MOX_USB_NOT_FOUND;
}

}  // namespace

EnteredUsbDevice mox::EnterUsbDevice(std::uint16_t vid, std::uint16_t pid) {
    UsbPortEntry entry{};
    entry.vid = vid;
    entry.pid = pid;
    return OpenFirstMatching(
        UsbInterfaceClass::Device, entry, [&entry](const UsbInterface& interface) {
            return interface.vendorId == entry.vid && interface.productId == entry.pid;
        });
}

extern "C" {

int32_t MOX_API OpenUsb(void) {
    return OpenFirstMatching(UsbInterfaceClass::Printer, UsbPortEntry{}, HasListedPrinterVendor)
        .result;
}

int32_t MOX_API OpenUsbEx(uint32_t vid, uint32_t pid) {
    return EnterUsbDevice(static_cast<std::uint16_t>(vid), static_cast<std::uint16_t>(pid)).result;
}

}  // extern "C"
