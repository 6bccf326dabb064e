#pragma once
// The device-setup side of the recording fake: what each SetupAPI call passed, and the fake's
// own interface lists (the interfaces present in each class, how each fails, and the device
// information sets handed out). The calls themselves are in FakeDeviceSetupBackend.cpp.

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "os/Platform.h"
#include "tests/fake/FakeLock.h"

namespace mox::platform {

void PrintTo(const Guid& guid, std::ostream* out);

}  // namespace mox::platform

namespace mox::fake {

using platform::DeviceInfoSet;
using platform::Dword;
using platform::Guid;

// ---- What a call passed ----

// Pointers that only ever carry null are kept as they came, so a test sees they were null.
struct ClassDevsArgs {
    std::optional<Guid> classGuid;
    const void* enumerator;
    const void* parentWindow;
    Dword flags;
    bool operator==(const ClassDevsArgs&) const = default;
};

// interfaceCbSize: the interface record's cbSize on the way in; nothing for a null record.
struct EnumInterfacesArgs {
    DeviceInfoSet set;
    const void* deviceInfoData;
    std::optional<Guid> interfaceClassGuid;
    Dword memberIndex;
    std::optional<Dword> interfaceCbSize;
    bool operator==(const EnumInterfacesArgs&) const = default;
};

// member: the index of the interface the record names; detailCbSize: the block's cbSize on the
// way in, nothing for no block; requiredSizePreset: what the size output held, nothing for none.
struct InterfaceDetailArgs {
    DeviceInfoSet set;
    std::optional<Dword> interfaceCbSize;
    std::optional<Dword> member;
    std::optional<Dword> detailCbSize;
    Dword detailSize;
    std::optional<Dword> requiredSizePreset;
    const void* deviceInfoData;
    bool operator==(const InterfaceDetailArgs&) const = default;
};

struct DestroySetArgs {
    DeviceInfoSet set;
    bool operator==(const DestroySetArgs&) const = default;
};

void PrintTo(const ClassDevsArgs& args, std::ostream* out);
void PrintTo(const EnumInterfacesArgs& args, std::ostream* out);
void PrintTo(const InterfaceDetailArgs& args, std::ostream* out);
void PrintTo(const DestroySetArgs& args, std::ostream* out);

// ---- The fake's interfaces ----

// The step at which the platform fails for one interface; it then reports a general failure.
// A failed size query reports no size.
enum class FailingStep { None, Enumeration, DetailSize, DetailFetch };

struct FakeInterface {
    Guid interfaceClass;
    // UTF-8; the detail record holds it as UTF-16.
    std::string path;
    Dword flags = platform::SpintActive;
    FailingStep failsAt = FailingStep::None;
};

class FakeDeviceSetup {
  public:
    // Present from then on, after the interfaces of its class added before it.
    void AddInterface(FakeInterface interface) {
        const auto lock = HoldFake();
        interfaces_.push_back(std::move(interface));
    }

    // A set of the present interfaces of the class.
    DeviceInfoSet HandOut(const Guid& interfaceClass);
    // False, and the misuse noted, when the set is not open.
    bool Use(std::string_view function, DeviceInfoSet set);
    // Like Use, and the set counts as destroyed from then on.
    bool Destroy(DeviceInfoSet set);
    // The interface at that member index among those of the class in the set; null past the end
    // and for a class the set was not made for.
    const FakeInterface* Member(DeviceInfoSet set, const Guid& interfaceClass, Dword index) const;

    // Misuses, and sets never destroyed.
    std::vector<std::string> Problems() const;

  private:
    static constexpr DeviceInfoSet FirstSet = 0x5E70000;
    static constexpr DeviceInfoSet SetStep = 4;

    struct SetRecord {
        Guid interfaceClass;
        int destroys = 0;
    };

    std::vector<FakeInterface> interfaces_;
    std::map<DeviceInfoSet, SetRecord> sets_;
    std::vector<std::string> misuses_;
    DeviceInfoSet nextSet_ = FirstSet;
};

}  // namespace mox::fake
