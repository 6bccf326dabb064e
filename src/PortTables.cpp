#include "PortTables.h"

namespace mox {

// Not constinit: the mutex of MinGW's threads library has no compile-time initializer. The tables
// are made when the library is loaded, before any call can reach them.
PortTable<ComPortEntry> ComPortTable;
PortTable<LptPortEntry> LptPortTable;
PortTable<NetPortEntry> NetPortTable;
PortTable<UsbPortEntry> UsbPortTable;

}  // namespace mox
