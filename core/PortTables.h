#pragma once
// The library's whole state: one table per port kind, empty at load, freed at unload without
// closing anything an entry still holds.

#include "core/PortEntries.h"
#include "core/PortTable.h"

namespace mox {

extern PortTable<ComPortEntry> ComPortTable;
extern PortTable<LptPortEntry> LptPortTable;
extern PortTable<NetPortEntry> NetPortTable;
extern PortTable<UsbPortEntry> UsbPortTable;

}  // namespace mox
