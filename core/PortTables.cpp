/*
 * Defines the four port tables, constant-initialized so that they are ready before any dynamic
 * initializer runs.
 */
#include "core/PortTables.h"

namespace mox {

constinit PortTable<ComPortEntry> ComPortTable;
constinit PortTable<LptPortEntry> LptPortTable;
constinit PortTable<NetPortEntry> NetPortTable;
constinit PortTable<UsbPortEntry> UsbPortTable;

}  // namespace mox
