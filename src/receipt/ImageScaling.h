#pragma once
// A grey picture brought to the width it prints at, its proportions kept.

#include <cstdint>

#include "receipt/GreyImage.h"

namespace mox::receipt {

// The rows a picture has at `width` across: at least one.
std::uint32_t ScaledHeight(const GreyImage& image, std::uint32_t width);

// Shrinking averages the pixels each new one covers, so fine patterns become their grey rather
// than aliasing. Enlarging repeats pixels (nearest neighbour): receipt pictures are mostly logos
// and line art, whose edges should stay hard before dithering, and a whole-number factor then
// makes every source pixel an exact block of dots.
GreyImage ScaledToWidth(const GreyImage& image, std::uint32_t width);

}  // namespace mox::receipt
