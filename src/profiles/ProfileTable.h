#pragma once
// The table scripts/generate_profiles.py writes into the build folder.

#include <span>

#include "PrinterProfiles.h"

namespace mox::profiles {

std::span<const PrinterProfile> GeneratedProfiles();

}  // namespace mox::profiles
