#include "printer/StatusPorts.h"

#include <cstdint>
#include <utility>

#include "PortTables.h"

namespace mox {

namespace {

template <typename Entry>
auto ClaimOwner(PortTable<Entry>& table, std::uint32_t handle, ProcessId* newId) {
    const std::uint64_t tick = platform::GetTickCount();
    auto owner = table.ChangeEntry(handle, [&](Entry& entry) {
        if (entry.owner && newId != nullptr) {
            const std::uint64_t seed =
                ProcessIdSeed(tick, reinterpret_cast<std::uintptr_t>(entry.owner.get()),
                              static_cast<std::uint64_t>(entry.owner->Get()));
            entry.lastProcessId = NextProcessIdNumber(entry.lastProcessId, seed);
            *newId = ProcessIdNumbered(entry.lastProcessId);
        }
        return entry.owner;
    });
    return owner ? std::move(*owner) : nullptr;
}

std::optional<ReplyPort> DevicePort(SharedHandle owner, bool readsMayFail) {
    if (!owner) return std::nullopt;
    return ReplyPort{std::move(owner), readsMayFail};
}

}  // namespace

std::optional<ReplyPort> FindReplyPort(PortKind kind, std::uint32_t handle, ProcessId* newId) {
    switch (kind) {
        case PortKind::Usb:
            return DevicePort(ClaimOwner(UsbPortTable, handle, newId), false);
        case PortKind::Com:
            return DevicePort(ClaimOwner(ComPortTable, handle, newId), false);
        case PortKind::Lpt:
            // Many parallel devices cannot be read at all.
            return DevicePort(ClaimOwner(LptPortTable, handle, newId), true);
        case PortKind::Net:
            if (SharedSocket owner = ClaimOwner(NetPortTable, handle, newId)) {
                return ReplyPort{std::move(owner)};
            }
            return std::nullopt;
    }
    return std::nullopt;
}

CheckedStatusCall CheckStatusCall(std::int32_t kind, std::uint32_t handle, std::uint32_t timeoutMs,
                                  MoxPrinterStatus* status, ProcessId* newId) {
    if (kind < MOX_KIND_USB || kind > MOX_KIND_LPT) return {MOX_KIND_UNKNOWN, std::nullopt};
    if (status == nullptr) return {MOX_REPLY_NO_STATUS, std::nullopt};
    *status = MoxPrinterStatus{};
    if (timeoutMs == 0) return {MOX_REPLY_BAD_TIMEOUT, std::nullopt};
    std::optional<ReplyPort> port = FindReplyPort(static_cast<PortKind>(kind), handle, newId);
    if (!port) return {MOX_REPLY_BAD_HANDLE, std::nullopt};
    return {MOX_REPLY_READ, std::move(port)};
}

void FillStatus(MoxPrinterStatus& status, std::uint32_t conditions,
                const std::array<std::uint8_t, 4>& raw) {
    status.conditions = conditions;
    for (std::size_t i = 0; i < raw.size(); ++i) status.raw[i] = raw[i];
}

}  // namespace mox
