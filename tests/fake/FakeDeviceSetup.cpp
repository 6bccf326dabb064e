/*
 * Keeps the books on device information sets and prints recorded device-setup arguments in
 * readable form. HandOut issues a set for one interface class, Use and Destroy check later calls
 * against it, and Member finds an interface by its position within that class. Wrong uses are
 * collected as text rather than stopping the test, and Problems returns them together with the
 * sets still open. The bookkeeping methods take the fake's lock themselves, and a destroyed set
 * stays on record so that later use of it can be told from use of an unknown one.
 */
#include "tests/fake/FakeDeviceSetup.h"

#include <iomanip>
#include <sstream>

namespace mox::platform {

void PrintTo(const Guid& guid, std::ostream* out) {
    const auto flags = out->flags();
    *out << std::hex << std::setfill('0') << '{' << std::setw(8) << guid.data1 << '-'
         << std::setw(4) << guid.data2 << '-' << std::setw(4) << guid.data3 << '-';
    for (int i = 0; i < 8; ++i) {
        // The dash after two bytes gives the usual 8-4-4-4-12 grouping of digits.
        if (i == 2) *out << '-';
        *out << std::setw(2) << static_cast<int>(guid.data4[i]);
    }
    *out << '}';
    // Puts back the number base, so values printed later on the same stream do not turn
    // hexadecimal.
    out->flags(flags);
}

}  // namespace mox::platform

namespace mox::fake {

namespace {

std::string Hex(DeviceInfoSet set) {
    std::ostringstream text;
    text << "0x" << std::hex << set;
    return text.str();
}

template <typename Value>
void PrintOptional(const char* name, const std::optional<Value>& value, std::ostream* out) {
    *out << ", " << name << ' ';
    if (value) {
        *out << *value;
    } else {
        *out << "none";
    }
}

// For a Guid this overload wins over the template, which would need a stream operator for it.
void PrintOptional(const char* name, const std::optional<Guid>& guid, std::ostream* out) {
    *out << ", " << name << ' ';
    if (guid) {
        platform::PrintTo(*guid, out);
    } else {
        *out << "null";
    }
}

}  // namespace

DeviceInfoSet FakeDeviceSetup::HandOut(const Guid& interfaceClass) {
    const auto lock = HoldFake();
    const DeviceInfoSet set = nextSet_;
    // Values only go up (0x5E70000, 0x5E70004 and so on) and are not reused, so a stale set cannot
    // be mistaken for a newer one.
    nextSet_ += SetStep;
    sets_[set] = SetRecord{interfaceClass};
    return set;
}

bool FakeDeviceSetup::Use(std::string_view function, DeviceInfoSet set) {
    const auto lock = HoldFake();
    const auto record = sets_.find(set);
    if (record == sets_.end()) {
        misuses_.push_back(std::string(function) + " used device information set " + Hex(set) +
                           ", which was never handed out");
        return false;
    }
    if (record->second.destroys > 0) {
        misuses_.push_back(std::string(function) + " used device information set " + Hex(set) +
                           " after it was destroyed");
        return false;
    }
    return true;
}

bool FakeDeviceSetup::Destroy(DeviceInfoSet set) {
    // Use takes the lock again while it is held here, so HoldFake has to allow nesting within a
    // thread.
    const auto lock = HoldFake();
    // A second Destroy is noted by Use as a misuse and leaves the count at 1.
    if (!Use("SetupDiDestroyDeviceInfoList", set)) return false;
    ++sets_[set].destroys;
    return true;
}

// Looks through the live interface list, so an interface added after the set was handed out is
// found as well. Whether the set is still open is not checked; callers go through Use first. The
// pointer leads into the vector and holds only until the next AddInterface.
const FakeInterface* FakeDeviceSetup::Member(DeviceInfoSet set, const Guid& interfaceClass,
                                             Dword index) const {
    const auto lock = HoldFake();
    const auto record = sets_.find(set);
    if (record == sets_.end() || !(record->second.interfaceClass == interfaceClass)) {
        return nullptr;
    }
    Dword seen = 0;
    for (const FakeInterface& candidate : interfaces_) {
        if (!(candidate.interfaceClass == interfaceClass)) continue;
        // Counts matching interfaces only: with classes A, B, A in the list, index 1 of A is the
        // third entry.
        if (seen++ == index) return &candidate;
    }
    return nullptr;
}

std::vector<std::string> FakeDeviceSetup::Problems() const {
    const auto lock = HoldFake();
    std::vector<std::string> problems = misuses_;
    // The map is ordered by value, so open sets are listed in the order they were handed out,
    // after the misuses.
    for (const auto& [set, record] : sets_) {
        if (record.destroys == 0) {
            problems.push_back("device information set " + Hex(set) + " was never destroyed");
        }
    }
    return problems;
}

void PrintTo(const ClassDevsArgs& args, std::ostream* out) {
    *out << '{';
    PrintOptional("class", args.classGuid, out);
    *out << ", enumerator " << args.enumerator << ", window " << args.parentWindow << ", flags 0x"
         << std::hex << args.flags << std::dec << '}';
}

void PrintTo(const EnumInterfacesArgs& args, std::ostream* out) {
    *out << "{set " << Hex(args.set) << ", device data " << args.deviceInfoData;
    PrintOptional("class", args.interfaceClassGuid, out);
    *out << ", index " << args.memberIndex;
    PrintOptional("cbSize", args.interfaceCbSize, out);
    *out << '}';
}

void PrintTo(const InterfaceDetailArgs& args, std::ostream* out) {
    *out << "{set " << Hex(args.set);
    PrintOptional("interface cbSize", args.interfaceCbSize, out);
    PrintOptional("member", args.member, out);
    PrintOptional("detail cbSize", args.detailCbSize, out);
    *out << ", detail size " << args.detailSize;
    PrintOptional("required size preset", args.requiredSizePreset, out);
    *out << ", device data " << args.deviceInfoData << '}';
}

void PrintTo(const DestroySetArgs& args, std::ostream* out) {
    *out << "{set " << Hex(args.set) << '}';
}

}  // namespace mox::fake
