#pragma once
// The bars of the 1D barcodes GS k prints, encoded with zint, and the text a printer prints
// under or over them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "picture/DotImage.h"

namespace mox::picture {

struct BarcodeBars {
    // One dot per module, one row.
    DotImage modules;
    // The human-readable text, with the check digits the symbology adds.
    std::string text;
};

// The symbol for `system` (m of GS k: 0-6 or 65-79) and its data; nothing for data the
// symbology cannot hold, which a printer does not print either.
std::optional<BarcodeBars> EncodeBarcode(std::uint8_t system, std::span<const std::uint8_t> data);

}  // namespace mox::picture
