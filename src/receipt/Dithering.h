#pragma once
// Grey levels made black and white dots.

#include <cstdint>
#include <optional>

#include "receipt/GreyImage.h"
#include "receipt/ImageCommands.h"

namespace mox::receipt {

enum class Dithering { FloydSteinberg, Atkinson, Ordered, Threshold };

// The mode a MOX_RECEIPT_DITHER_ value names; nothing for another value.
std::optional<Dithering> DitheringOf(std::int32_t value);

DotBitmap Dither(const GreyImage& image, Dithering dithering);

}  // namespace mox::receipt
