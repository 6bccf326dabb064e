#pragma once
// The virtual printer as a profile's model: the tables its ESC t selects.

#include "PrinterProfiles.h"
#include "escpos/CodeTables.h"

namespace mox::print {

escpos::CodeTableSet CodeTablesOf(const profiles::PrinterProfile& profile);

}  // namespace mox::print
