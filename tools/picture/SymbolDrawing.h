#pragma once
// The 2D symbols of GS ( k besides QR codes, encoded with zint: PDF417 (cn 48), MaxiCode (50, its
// fixed size, as zint draws it), Aztec code (53) and DataMatrix (54), in the module sizes their
// setting functions chose.

#include <cstdint>
#include <optional>
#include <span>

#include "escpos/PrintSettings.h"
#include "picture/DotImage.h"

namespace mox::picture {

struct SymbolModules {
    DotImage modules;
    // Dots per module across and down.
    int moduleWidth;
    int moduleHeight;
};

// Nothing for another symbol type, or data the symbol cannot hold.
std::optional<SymbolModules> EncodeSymbol(std::uint8_t cn, std::span<const std::uint8_t> data,
                                          const escpos::PrintSettings& settings);

}  // namespace mox::picture
