// The SetupAPI calls over sysfs: a device information set is the list of the interface paths
// present when it was made, held until it is destroyed. Only the USB printer and USB device
// classes have interfaces here; every other class gives an empty set.

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "os/Platform.h"
#include "os/posix/Errors.h"
#include "os/posix/usb/UsbPaths.h"
#include "os/posix/usb/UsbRoots.h"
#include "os/posix/usb/UsbSysfs.h"

namespace mox::platform {

namespace {

using namespace posix;

struct DeviceInterfaceSet {
    Guid interfaceClass;
    std::vector<std::string> paths;
};

// Each set's handle is its address; a handle not in here is no set. Any thread may make and
// destroy sets, so the list is locked for each change and look-up; a set itself belongs to the
// thread that made it, as on Windows.
std::mutex setsLock;

std::map<DeviceInfoSet, std::unique_ptr<DeviceInterfaceSet>>& Sets() noexcept {
    static std::map<DeviceInfoSet, std::unique_ptr<DeviceInterfaceSet>> sets;
    return sets;
}

const DeviceInterfaceSet* FindSet(DeviceInfoSet set) noexcept {
    const std::lock_guard lock{setsLock};
    const auto found = Sets().find(set);
    return found == Sets().end() ? nullptr : found->second.get();
}

DeviceInfoSet FailSet(Dword error) noexcept {
    SetLastError(error);
    return InvalidHandleValue;
}

std::vector<std::string> PresentInterfacePaths(const Guid& interfaceClass, bool& listed) {
    listed = true;
    const std::optional<UsbInterfaceKind> kind = UsbInterfaceKindOf(interfaceClass);
    if (!kind) return {};
    std::vector<UsbDeviceEntry> present;
    listed = ListUsbDevices(SystemUsbRoots().sysfs, present);
    return listed ? UsbInterfacePaths(present, *kind) : std::vector<std::string>{};
}

// The path of the interface an enumerated record names: its member index, one up, rides in the
// record's reserved field. Null when the record names none of the set.
const std::string* PathNamedBy(const DeviceInterfaceSet& set,
                               const SpDeviceInterfaceData& record) noexcept {
    if (record.reserved == 0 || record.reserved > set.paths.size()) return nullptr;
    return &set.paths[record.reserved - 1];
}

bool IsValidInterfaceRecord(const SpDeviceInterfaceData* record) noexcept {
    return record != nullptr && record->cbSize == SpDeviceInterfaceDataSize;
}

Dword CbSizeOf(const SpDeviceInterfaceDetailDataW* detail) noexcept {
    Dword size = 0;
    std::memcpy(&size, detail, sizeof size);
    return size;
}

}  // namespace

// No window is ever shown, and every interface here is on USB, so neither narrows anything; an
// enumerator is refused rather than ignored.
DeviceInfoSet SetupDiGetClassDevsW(const Guid* classGuid, const char16_t* enumerator,
                                   void* /*parentWindow*/, Dword flags) {
    if (classGuid == nullptr || (flags & DigcfDeviceInterface) == 0) {
        return FailSet(ErrorInvalidFlags);
    }
    if (enumerator != nullptr) return FailSet(ErrorInvalidParameter);
    try {
        auto set = std::make_unique<DeviceInterfaceSet>();
        set->interfaceClass = *classGuid;
        bool listed = false;
        set->paths = PresentInterfacePaths(*classGuid, listed);
        if (!listed) return FailSet(Win32ErrorFromErrno(errno));
        const auto handle = reinterpret_cast<DeviceInfoSet>(set.get());
        const std::lock_guard lock{setsLock};
        Sets().emplace(handle, std::move(set));
        return handle;
    } catch (const std::bad_alloc&) {
        return FailSet(ErrorNotEnoughMemory);
    }
}

Bool SetupDiEnumDeviceInterfaces(DeviceInfoSet set, void* /*deviceInfoData*/,
                                 const Guid* interfaceClassGuid, Dword memberIndex,
                                 SpDeviceInterfaceData* deviceInterfaceData) {
    const DeviceInterfaceSet* found = FindSet(set);
    if (found == nullptr) return FailWith(ErrorInvalidHandle);
    if (!IsValidInterfaceRecord(deviceInterfaceData)) return FailWith(ErrorInvalidUserBuffer);
    if (interfaceClassGuid == nullptr) return FailWith(ErrorInvalidParameter);
    if (*interfaceClassGuid != found->interfaceClass || memberIndex >= found->paths.size()) {
        return FailWith(ErrorNoMoreItems);
    }
    deviceInterfaceData->interfaceClassGuid = *interfaceClassGuid;
    // Only present interfaces are listed, and none is ever the class default.
    deviceInterfaceData->flags = SpintActive;
    deviceInterfaceData->reserved = std::uintptr_t{memberIndex} + 1;
    return 1;
}

Bool SetupDiGetDeviceInterfaceDetailW(DeviceInfoSet set, SpDeviceInterfaceData* deviceInterfaceData,
                                      SpDeviceInterfaceDetailDataW* detail, Dword detailSize,
                                      Dword* requiredSize, void* /*deviceInfoData*/) {
    const DeviceInterfaceSet* found = FindSet(set);
    if (found == nullptr) return FailWith(ErrorInvalidHandle);
    if (!IsValidInterfaceRecord(deviceInterfaceData)) return FailWith(ErrorInvalidUserBuffer);
    const std::string* path = PathNamedBy(*found, *deviceInterfaceData);
    if (path == nullptr) return FailWith(ErrorInvalidParameter);
    if (detail == nullptr ? detailSize != 0
                          : CbSizeOf(detail) != SpDeviceInterfaceDetailDataWSize) {
        return FailWith(ErrorInvalidUserBuffer);
    }
    // Paths are ASCII, so each byte is one UTF-16 unit.
    const std::size_t units = path->size() + 1;
    const auto needed =
        static_cast<Dword>(offsetof(SpDeviceInterfaceDetailDataW, devicePath) + units * 2);
    if (requiredSize != nullptr) *requiredSize = needed;
    if (detail == nullptr || detailSize < needed) return FailWith(ErrorInsufficientBuffer);
    char* destination =
        reinterpret_cast<char*>(detail) + offsetof(SpDeviceInterfaceDetailDataW, devicePath);
    for (std::size_t i = 0; i < units; ++i) {
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(path->c_str()[i]));
        std::memcpy(destination + i * sizeof unit, &unit, sizeof unit);
    }
    return 1;
}

Bool SetupDiDestroyDeviceInfoList(DeviceInfoSet set) {
    const std::lock_guard lock{setsLock};
    return Sets().erase(set) == 1 ? 1 : FailWith(ErrorInvalidHandle);
}

}  // namespace mox::platform
