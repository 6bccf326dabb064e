#pragma once
// Where the virtual printer's knife sits above its print line.

#include "PrinterProfiles.h"

namespace mox::print {

// Thermal receipt printers commonly have their knife about this far above the print head; the
// virtual printer takes it for a profile that does not say.
inline constexpr double AssumedCutterDistanceMm = 10.0;

// The profile's distance in its dots, else the assumed one at 8 dots a millimetre (no profile).
int CutterDots(const profiles::PrinterProfile* profile);

}  // namespace mox::print
