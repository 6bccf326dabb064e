// USB printers found among the platform's device interfaces: by the list of printer vendors in
// the printer class, or by vendor and product ID among all USB devices; the first that matches
// is opened and entered.

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "DeviceFile.h"
#include "MoxPrinterDll.h"
#include "PortTables.h"
#include "TextConversion.h"
#include "usb/UsbDiscovery.h"
#include "usb/UsbPathRules.h"

using namespace mox;
using namespace mox::platform;

namespace {

// Interfaces at member indexes from this on are never looked at.
constexpr Dword MaxUsbInterfaceScan = 20;

// Destroys the set on every return, or earlier when asked.
class DeviceInfoList {
  public:
    explicit DeviceInfoList(DeviceInfoSet set) noexcept : set_(set) {}
    DeviceInfoList(const DeviceInfoList&) = delete;
    DeviceInfoList& operator=(const DeviceInfoList&) = delete;
    ~DeviceInfoList() { Destroy(); }

    bool IsValid() const noexcept { return set_ != InvalidHandleValue; }
    DeviceInfoSet Get() const noexcept { return set_; }
    void Destroy() noexcept {
        if (IsValid()) SetupDiDestroyDeviceInfoList(std::exchange(set_, InvalidHandleValue));
    }

  private:
    DeviceInfoSet set_;
};

// One interface's detail record, in a block of exactly the size the platform asked for.
class InterfaceDetail {
  public:
    // Null when the platform delivered no path.
    static InterfaceDetail Fetch(DeviceInfoSet set, SpDeviceInterfaceData& record) {
        Dword required = 0;
        SetupDiGetDeviceInterfaceDetailW(set, &record, nullptr, 0, &required, nullptr);
        // Too small for the size field: there is no record to fetch into.
        if (required < SpDeviceInterfaceDetailDataWSize) return InterfaceDetail{nullptr};
        InterfaceDetail detail{new (std::nothrow) std::byte[required]};
        if (!detail.block_) return detail;
        std::memcpy(detail.block_.get(), &SpDeviceInterfaceDetailDataWSize, sizeof(Dword));
        Dword delivered = 0;
        if (!SetupDiGetDeviceInterfaceDetailW(set, &record, detail.Record(), required, &delivered,
                                              nullptr)) {
            detail.block_.reset();
        }
        return detail;
    }

    explicit operator bool() const noexcept { return block_ != nullptr; }
    const char16_t* Path() const noexcept {
        return reinterpret_cast<const char16_t*>(
            block_.get() + offsetof(SpDeviceInterfaceDetailDataW, devicePath));
    }

  private:
    explicit InterfaceDetail(std::byte* block) noexcept : block_(block) {}
    SpDeviceInterfaceDetailDataW* Record() noexcept {
        return reinterpret_cast<SpDeviceInterfaceDetailDataW*>(block_.get());
    }

    std::unique_ptr<std::byte[]> block_;
};

OwnedHandle OpenInterface(const char16_t* path) {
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

// matches(narrowPath) picks the interface; entry is what the table gets besides the handle.
template <typename Matches>
EnteredUsbDevice OpenFirstMatching(const Guid& interfaceClass, const UsbPortEntry& entry,
                                   Matches&& matches) {
    DeviceInfoList set{SetupDiGetClassDevsW(&interfaceClass, nullptr, nullptr,
                                            DigcfPresent | DigcfDeviceInterface)};
    if (!set.IsValid()) return MOX_USB_NO_INTERFACE_LIST;
    SpDeviceInterfaceData record{};
    record.cbSize = SpDeviceInterfaceDataSize;
    for (Dword index = 0; index < MaxUsbInterfaceScan; ++index) {
        if (!SetupDiEnumDeviceInterfaces(set.Get(), nullptr, &interfaceClass, index, &record)) {
            break;
        }
        // Exactly active: an interface that is also the default, or removed, is passed over.
        if (record.flags != SpintActive) continue;
        const InterfaceDetail detail = InterfaceDetail::Fetch(set.Get(), record);
        if (!detail) return MOX_USB_NO_DEVICE_PATH;
        const std::optional<std::string> narrowPath = WideToAnsi(detail.Path());
        if (!narrowPath || !matches(*narrowPath)) continue;
        OwnedHandle device = OpenInterface(detail.Path());
        set.Destroy();
        return EnterDevice(std::move(device), entry);
    }
    return MOX_USB_NOT_FOUND;
}

}  // namespace

EnteredUsbDevice mox::EnterUsbDevice(std::uint16_t vid, std::uint16_t pid) {
    UsbPortEntry entry{};
    entry.vid = vid;
    entry.pid = pid;
    return OpenFirstMatching(GuidDevinterfaceUsbDevice, entry, [&entry](const std::string& path) {
        return NamesVendorAndProduct(path, entry.vid, entry.pid);
    });
}

extern "C" {

int32_t MOX_API OpenUsb(void) {
    return OpenFirstMatching(GuidDevinterfaceUsbPrint, UsbPortEntry{},
                             [](const std::string& path) { return NamesListedPrinterVendor(path); })
        .result;
}

int32_t MOX_API OpenUsbEx(uint32_t vid, uint32_t pid) {
    return EnterUsbDevice(static_cast<std::uint16_t>(vid), static_cast<std::uint16_t>(pid)).result;
}

}  // extern "C"
