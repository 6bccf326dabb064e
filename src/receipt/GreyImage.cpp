#include "receipt/GreyImage.h"

#include <algorithm>

namespace mox::receipt {

// Whole-number arithmetic, so that every build makes the same levels from the same picture.
GreyImage GreyOverWhite(const RgbaImage& image) {
    GreyImage grey{image.width, image.height, {}};
    grey.levels.resize(std::size_t{image.width} * image.height);
    for (std::size_t i = 0; i < grey.levels.size(); ++i) {
        const std::uint8_t* p = &image.pixels[i * 4];
        const unsigned luma = (299u * p[0] + 587u * p[1] + 114u * p[2] + 500u) / 1000u;
        const unsigned alpha = p[3];
        grey.levels[i] =
            static_cast<std::uint8_t>((luma * alpha + 255u * (255u - alpha) + 127u) / 255u);
    }
    return grey;
}

GreyImage GreyFromRows(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                       std::uint32_t stride) {
    GreyImage grey{width, height, std::vector<std::uint8_t>(std::size_t{width} * height)};
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels + std::size_t{y} * stride;
        std::copy(row, row + width, grey.levels.begin() + std::size_t{y} * width);
    }
    return grey;
}

}  // namespace mox::receipt
