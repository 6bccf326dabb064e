// The SetupAPI calls of os/Platform.h, answered by the recording fake as 32-bit Windows
// answers them: records checked for their 32-bit sizes, the size query failing with the size
// reported, and each interface failing only at the step the test chose for it.

#include <cstring>
#include <optional>
#include <string>

#include "tests/fake/FakePlatform.h"
#include "tests/fake/Utf8.h"

namespace mox::platform {

using fake::Fake;
using fake::Outcome;

namespace {

fake::FakeDeviceSetup& DeviceSetup() {
    return Fake().DeviceSetup();
}

template <typename Result>
Result Failure(Dword error, Result result) {
    Fake().SetLastError(error);
    return result;
}

template <typename Value>
std::optional<Value> ValueAt(const Value* pointer) {
    return pointer ? std::optional<Value>(*pointer) : std::nullopt;
}

std::optional<Dword> CbSizeOf(const SpDeviceInterfaceData* record) {
    return record ? std::optional<Dword>(record->cbSize) : std::nullopt;
}

// The block may be shorter than the record type: only its first four bytes are read.
std::optional<Dword> CbSizeOf(const SpDeviceInterfaceDetailDataW* detail) {
    if (detail == nullptr) return std::nullopt;
    Dword size = 0;
    std::memcpy(&size, detail, sizeof size);
    return size;
}

// The member index an enumerated record carries in its reserved field, one up so that a record
// never filled in names none.
std::optional<Dword> MemberNamedBy(const SpDeviceInterfaceData* record) {
    if (record == nullptr || record->reserved == 0) return std::nullopt;
    return static_cast<Dword>(record->reserved - 1);
}

// As Windows measures it: the size field, then the path and its terminator.
Dword DetailSizeFor(const std::u16string& path) {
    // Counted in bytes, with each UTF-16 unit taking two: a path of 10 units needs 4 + 11 * 2 =
    // 26.
    return static_cast<Dword>(offsetof(SpDeviceInterfaceDetailDataW, devicePath) +
                              (path.size() + 1) * sizeof(char16_t));
}

}  // namespace

// A scripted failure comes before the argument checks. The fake hands out sets only for a given
// class with DigcfDeviceInterface among the flags; anything else is refused with
// ErrorInvalidFlags.
DeviceInfoSet SetupDiGetClassDevsW(const Guid* classGuid, const char16_t* enumerator,
                                   void* parentWindow, Dword flags) {
    Fake().Record("SetupDiGetClassDevsW",
                  fake::ClassDevsArgs{ValueAt(classGuid), enumerator, parentWindow, flags});
    const Outcome outcome = Fake().TakeOutcome("SetupDiGetClassDevsW");
    if (!outcome.succeeds) return Failure(outcome.error, InvalidHandleValue);
    if (classGuid == nullptr || (flags & DigcfDeviceInterface) == 0) {
        return Failure(ErrorInvalidFlags, InvalidHandleValue);
    }
    return DeviceSetup().HandOut(*classGuid);
}

// No scripted outcome is taken here: failures come from the set, the arguments or the interface's
// own failsAt. A caller walks the indexes upwards from 0 until ErrorNoMoreItems.
Bool SetupDiEnumDeviceInterfaces(DeviceInfoSet set, void* deviceInfoData,
                                 const Guid* interfaceClassGuid, Dword memberIndex,
                                 SpDeviceInterfaceData* deviceInterfaceData) {
    Fake().Record("SetupDiEnumDeviceInterfaces",
                  fake::EnumInterfacesArgs{set, deviceInfoData, ValueAt(interfaceClassGuid),
                                           memberIndex, CbSizeOf(deviceInterfaceData)});
    if (!DeviceSetup().Use("SetupDiEnumDeviceInterfaces", set)) {
        return Failure(ErrorInvalidHandle, 0);
    }
    if (deviceInterfaceData == nullptr ||
        deviceInterfaceData->cbSize != SpDeviceInterfaceDataSize) {
        return Failure(ErrorInvalidUserBuffer, 0);
    }
    if (interfaceClassGuid == nullptr) return Failure(ErrorInvalidParameter, 0);
    const fake::FakeInterface* member = DeviceSetup().Member(set, *interfaceClassGuid, memberIndex);
    if (member == nullptr) return Failure(ErrorNoMoreItems, 0);
    // Reported with a different error than the end of the list, so the caller can tell one broken
    // interface from having seen them all.
    if (member->failsAt == fake::FailingStep::Enumeration) return Failure(ErrorGenFailure, 0);
    // The detail call gets no class argument; it finds the interface again through the class and
    // index stored in this record.
    deviceInterfaceData->interfaceClassGuid = *interfaceClassGuid;
    deviceInterfaceData->flags = member->flags;
    // Index 0 is stored as 1, and MemberNamedBy takes the one off again.
    deviceInterfaceData->reserved = std::uintptr_t{memberIndex} + 1;
    return 1;
}

// Meant to be called twice: first with no block and size 0 to learn the size, then with a block of
// at least that size and its cbSize set. The size query itself returns 0 with
// ErrorInsufficientBuffer, so that error is the normal answer to the first call.
Bool SetupDiGetDeviceInterfaceDetailW(DeviceInfoSet set, SpDeviceInterfaceData* deviceInterfaceData,
                                      SpDeviceInterfaceDetailDataW* detail, Dword detailSize,
                                      Dword* requiredSize, void* deviceInfoData) {
    const std::optional<Dword> memberIndex = MemberNamedBy(deviceInterfaceData);
    Fake().Record(
        "SetupDiGetDeviceInterfaceDetailW",
        fake::InterfaceDetailArgs{set, CbSizeOf(deviceInterfaceData), memberIndex, CbSizeOf(detail),
                                  detailSize, ValueAt(requiredSize), deviceInfoData});
    if (!DeviceSetup().Use("SetupDiGetDeviceInterfaceDetailW", set)) {
        return Failure(ErrorInvalidHandle, 0);
    }
    if (deviceInterfaceData == nullptr ||
        deviceInterfaceData->cbSize != SpDeviceInterfaceDataSize) {
        return Failure(ErrorInvalidUserBuffer, 0);
    }
    const fake::FakeInterface* member =
        memberIndex
            ? DeviceSetup().Member(set, deviceInterfaceData->interfaceClassGuid, *memberIndex)
            : nullptr;
    // Covers a record that was never enumerated as well as one whose class or index does not fit
    // the set.
    if (member == nullptr) return Failure(ErrorInvalidParameter, 0);
    // Without a block the size must be 0; with one, its cbSize must be the fixed record size, not
    // the length of the whole block.
    if (detail == nullptr ? detailSize != 0
                          : CbSizeOf(detail) != SpDeviceInterfaceDetailDataWSize) {
        return Failure(ErrorInvalidUserBuffer, 0);
    }
    // Tested before the size is written, so the caller's size output keeps its old value.
    if (detail == nullptr && member->failsAt == fake::FailingStep::DetailSize) {
        return Failure(ErrorGenFailure, 0);
    }

    const std::u16string path = fake::Utf8ToUtf16(member->path);
    const Dword needed = DetailSizeFor(path);
    // Written ahead of the length check, so a call with too short a block also learns the size it
    // needs.
    if (requiredSize != nullptr) *requiredSize = needed;
    if (detail == nullptr || detailSize < needed) return Failure(ErrorInsufficientBuffer, 0);
    // Reached only with a large enough block, so an interface set to fail here still answers the
    // size query normally.
    if (member->failsAt == fake::FailingStep::DetailFetch) return Failure(ErrorGenFailure, 0);
    // Copies the path with its terminator as raw bytes from the offset of devicePath, since it
    // runs on past the declared record. The block's cbSize is left as the caller set it.
    std::memcpy(
        reinterpret_cast<char*>(detail) + offsetof(SpDeviceInterfaceDetailDataW, devicePath),
        path.c_str(), (path.size() + 1) * sizeof(char16_t));
    return 1;
}

// Takes no scripted outcome: it fails only for a set that is unknown or already destroyed, which
// is also noted as a misuse.
Bool SetupDiDestroyDeviceInfoList(DeviceInfoSet set) {
    Fake().Record("SetupDiDestroyDeviceInfoList", fake::DestroySetArgs{set});
    return DeviceSetup().Destroy(set) ? 1 : Failure(ErrorInvalidHandle, 0);
}

}  // namespace mox::platform
