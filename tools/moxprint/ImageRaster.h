#pragma once
// Pictures as the printer's raster bit image (GS v 0): grey over white, scaled down to the
// paper, made 1-bit, and cut into bands.

#include <cstdint>
#include <vector>

#include "moxprint/ImageFile.h"
#include "picture/DotImage.h"

namespace mox::print {

enum class Dithering { FloydSteinberg, Threshold };

// One byte a dot, 1 for black, row after row.
using Bitmap = picture::DotImage;

// The most rows one GS v 0 command carries: the height then fits in yL alone, and a band as
// wide as 80 mm paper (576 dots) is under 18 KiB, so no command outgrows a small printer's
// receive buffer.
inline constexpr int RasterBandRows = 255;

// Transparent pixels are white. An image wider than `widthDots` is scaled down to it, keeping
// its proportions; a narrower one keeps its size.
Bitmap RasterizeImage(const RgbaImage& image, int widthDots, Dithering dithering);

// The bitmap as GS v 0 commands of at most RasterBandRows rows each, 1 bit a dot, the first
// dot of a row in the high bit, each row padded to whole bytes with white.
std::vector<std::uint8_t> RasterCommands(const Bitmap& bitmap);

}  // namespace mox::print
