// The SetupAPI calls on Windows, forwarded to SETUPAPI.dll. The project's GUID and interface
// records are laid out as the SDK's are on 32-bit Windows, so they pass through unconverted: the
// detail block above all, whose path runs past the record type into the caller's block.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it needs.
#include <setupapi.h>

#include <cstddef>

#include "os/Platform.h"

namespace mox::platform {

namespace {

static_assert(sizeof(Guid) == sizeof(GUID));
static_assert(offsetof(Guid, data2) == offsetof(GUID, Data2));
static_assert(offsetof(Guid, data3) == offsetof(GUID, Data3));
static_assert(offsetof(Guid, data4) == offsetof(GUID, Data4));

static_assert(sizeof(SpDeviceInterfaceData) == sizeof(SP_DEVICE_INTERFACE_DATA));
static_assert(sizeof(SP_DEVICE_INTERFACE_DATA) == SpDeviceInterfaceDataSize);
static_assert(offsetof(SpDeviceInterfaceData, interfaceClassGuid) ==
              offsetof(SP_DEVICE_INTERFACE_DATA, InterfaceClassGuid));
static_assert(offsetof(SpDeviceInterfaceData, flags) == offsetof(SP_DEVICE_INTERFACE_DATA, Flags));
static_assert(offsetof(SpDeviceInterfaceData, reserved) ==
              offsetof(SP_DEVICE_INTERFACE_DATA, Reserved));

// The cbSize the library sets is the one SetupAPI checks for.
static_assert(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) == SpDeviceInterfaceDetailDataWSize);
static_assert(offsetof(SpDeviceInterfaceDetailDataW, devicePath) ==
              offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath));

static_assert(DigcfPresent == DIGCF_PRESENT && DigcfDeviceInterface == DIGCF_DEVICEINTERFACE);
static_assert(SpintActive == SPINT_ACTIVE && SpintDefault == SPINT_DEFAULT &&
              SpintRemoved == SPINT_REMOVED);
static_assert(sizeof(DeviceInfoSet) == sizeof(HDEVINFO));

HDEVINFO ToNative(DeviceInfoSet set) {
    return reinterpret_cast<HDEVINFO>(set);
}

const GUID* ToNative(const Guid* guid) {
    return reinterpret_cast<const GUID*>(guid);
}

}  // namespace

DeviceInfoSet SetupDiGetClassDevsW(const Guid* classGuid, const char16_t* enumerator,
                                   void* parentWindow, Dword flags) {
    return reinterpret_cast<DeviceInfoSet>(
        ::SetupDiGetClassDevsW(ToNative(classGuid), reinterpret_cast<PCWSTR>(enumerator),
                               static_cast<HWND>(parentWindow), flags));
}

Bool SetupDiEnumDeviceInterfaces(DeviceInfoSet set, void* deviceInfoData,
                                 const Guid* interfaceClassGuid, Dword memberIndex,
                                 SpDeviceInterfaceData* deviceInterfaceData) {
    return ::SetupDiEnumDeviceInterfaces(
        ToNative(set), static_cast<PSP_DEVINFO_DATA>(deviceInfoData), ToNative(interfaceClassGuid),
        memberIndex, reinterpret_cast<PSP_DEVICE_INTERFACE_DATA>(deviceInterfaceData));
}

Bool SetupDiGetDeviceInterfaceDetailW(DeviceInfoSet set, SpDeviceInterfaceData* deviceInterfaceData,
                                      SpDeviceInterfaceDetailDataW* detail, Dword detailSize,
                                      Dword* requiredSize, void* deviceInfoData) {
    // DWORD is unsigned long and Dword unsigned int: the same 32 bits, distinct types.
    DWORD required = requiredSize != nullptr ? *requiredSize : 0;
    const Bool result = ::SetupDiGetDeviceInterfaceDetailW(
        ToNative(set), reinterpret_cast<PSP_DEVICE_INTERFACE_DATA>(deviceInterfaceData),
        reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(detail), detailSize,
        requiredSize != nullptr ? &required : nullptr,
        static_cast<PSP_DEVINFO_DATA>(deviceInfoData));
    if (requiredSize != nullptr) *requiredSize = required;
    return result;
}

Bool SetupDiDestroyDeviceInfoList(DeviceInfoSet set) {
    return ::SetupDiDestroyDeviceInfoList(ToNative(set));
}

}  // namespace mox::platform
