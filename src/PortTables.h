#pragma once
// The library's whole state: one table per port kind, empty at load, freed at unload without
// closing anything an entry still holds.

#include "PortEntries.h"
#include "PortTable.h"

namespace mox {

extern PortTable<ComPortEntry> ComPortTable;
extern PortTable<LptPortEntry> LptPortTable;
extern PortTable<NetPortEntry> NetPortTable;
extern PortTable<UsbPortEntry> UsbPortTable;

// The owner of the port that a handle names, for the caller to hold while it uses the port; null
// when the handle names none or the entry was emptied by a close that keeps its place.
template <typename Entry>
auto PortOwner(const PortTable<Entry>& table, std::uint32_t handle) noexcept {
    std::optional<Entry> entry = table.EntryAt(handle);
    return entry ? std::move(entry->owner) : nullptr;
}

// Removes the one-shot writer's own entry, wherever it is now; gone already when another thread's
// close took it.
template <typename Entry, typename Owner>
void RemoveOwnEntry(PortTable<Entry>& table, const Owner& owner) noexcept {
    table.RemoveFirstEntry([&owner](const Entry& entry) { return entry.owner == owner; });
}

}  // namespace mox
