// The USB interface listing on Windows, from SetupAPI: the class's set of present interfaces,
// enumerated member by member up to the bound, each one's path fetched into a block of the size
// SetupAPI asks for, and the set destroyed before the list goes back. The IDs come from the path.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <setupapi.h>

#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/Platform.h"
#include "os/win32/UsbPathIds.h"

namespace mox::platform {

namespace {

// GUID_DEVINTERFACE_USBPRINT and GUID_DEVINTERFACE_USB_DEVICE.
constexpr GUID UsbPrintInterfaces{
    0x28D78FAD, 0x5A12, 0x11D1, {0xAE, 0x5B, 0x00, 0x00, 0xF8, 0x03, 0xA8, 0xC2}};
constexpr GUID UsbDeviceInterfaces{
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

const GUID& GuidOf(UsbInterfaceClass interfaceClass) noexcept {
    return interfaceClass == UsbInterfaceClass::Printer ? UsbPrintInterfaces : UsbDeviceInterfaces;
}

// Destroys the set on every return.
struct DeviceInfoListCloser {
    void operator()(void* set) const noexcept { SetupDiDestroyDeviceInfoList(set); }
};
using DeviceInfoList = std::unique_ptr<void, DeviceInfoListCloser>;

// The interface's path; empty when SetupAPI gives none.
std::u16string PathOf(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& record) {
    DWORD required = 0;
    SetupDiGetDeviceInterfaceDetailW(set, &record, nullptr, 0, &required, nullptr);
    // Too small for the size field: there is no record to fetch into.
    if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) return {};
    const std::unique_ptr<std::byte[]> block{new (std::nothrow) std::byte[required]};
    if (!block) return {};
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(block.get());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(set, &record, detail, required, nullptr, nullptr)) {
        return {};
    }
    // The path runs past the record type into the rest of the block, and ends there at the latest.
    const auto* path = reinterpret_cast<const char16_t*>(detail->DevicePath);
    const std::size_t units =
        (required - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath)) / sizeof(char16_t);
    const std::u16string_view room(path, units);
    return std::u16string(room.substr(0, room.find(u'\0')));
}

UsbInterface InterfaceOf(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& record) {
    UsbInterface interface;
    interface.path = PathOf(set, record);
    const win32::UsbPathIds ids = win32::ReadUsbPathIds(interface.path);
    interface.vendorId = ids.vendorId;
    interface.productId = ids.productId;
    interface.active = (record.Flags & SPINT_ACTIVE) != 0;
    interface.isDefault = (record.Flags & SPINT_DEFAULT) != 0;
    interface.removed = (record.Flags & SPINT_REMOVED) != 0;
    return interface;
}

}  // namespace

std::optional<std::vector<UsbInterface>> ListUsbInterfaces(UsbInterfaceClass interfaceClass,
                                                           std::size_t maxCount) {
    const GUID& guid = GuidOf(interfaceClass);
    const HDEVINFO handle =
        SetupDiGetClassDevsW(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    const DeviceInfoList set{handle};
    std::vector<UsbInterface> interfaces;
    SP_DEVICE_INTERFACE_DATA record{};
    record.cbSize = sizeof record;
    // The first failure ends the list, whatever its reason.
    for (DWORD index = 0;
         index < maxCount && SetupDiEnumDeviceInterfaces(handle, nullptr, &guid, index, &record);
         ++index) {
        interfaces.push_back(InterfaceOf(handle, record));
    }
    return interfaces;
}

}  // namespace mox::platform
