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

// The OS handle of the entry that a handle names; NullHandle when it names none or the entry was
// emptied by a close that keeps its place.
// The copy is taken under the table's lock, so a close of another port cannot disturb it.
template <typename Entry>
platform::OsHandle ResolveOsHandle(const PortTable<Entry>& table, std::uint32_t handle) noexcept {
    const std::optional<Entry> entry = table.EntryAt(handle);
    return entry ? entry->osHandle : platform::NullHandle;
}

}  // namespace mox
