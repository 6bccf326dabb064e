#pragma once
// A run of one direction shaped and rasterised in the fonts that hold its characters.

#include <cstdint>
#include <optional>

#include "receipt/TextDrawing.h"
#include "receipt/drawing/FontFallback.h"

namespace mox::receipt {

// The run split where the font that holds its characters changes, each part shaped in its font
// and the parts placed in the run's direction; dark where the glyphs cover half a dot or more.
// Nothing when a character is in none of the fonts.
std::optional<DotBitmap> DrawRun(FontFallback& fonts, const VisualRun& run,
                                 std::uint32_t heightDots);

}  // namespace mox::receipt
