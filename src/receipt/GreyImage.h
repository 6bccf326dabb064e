#pragma once
// Pictures on their way to dots: decoded colour, then grey over white, then scaled.

#include <cstdint>
#include <vector>

namespace mox::receipt {

// Neither side of a picture may exceed this, before or after scaling: a larger one is no
// receipt's picture, and its pixels alone would take more than 256 MiB.
inline constexpr std::uint32_t LargestImageSide = 8192;

struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Row after row, four bytes a pixel: red, green, blue, alpha (255 opaque).
    std::vector<std::uint8_t> pixels;
};

struct GreyImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Row after row, 0 black to 255 white.
    std::vector<std::uint8_t> levels;
};

// Luma, with transparent parts white as the paper is.
GreyImage GreyOverWhite(const RgbaImage& image);
// Rows `stride` bytes apart.
GreyImage GreyFromRows(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                       std::uint32_t stride);

}  // namespace mox::receipt
