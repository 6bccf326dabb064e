/*
 * Decodes a PNG held in memory to 8-bit RGB and lets tests compare single pixels by exact colour.
 * ReadPng returns a width and height of 0 when libpng cannot read the data, so callers check the
 * size before At, which does no bounds check.
 */
#pragma once
// PNG files read back with libpng, as a viewer would read them.

#include <png.h>

#include <cstdint>
#include <vector>

#include "picture/PngWriter.h"

namespace mox::picture::test {

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    Rgb At(int x, int y) const {
        // Rows follow each other without padding, three bytes a pixel: (2, 1) in a picture 7 wide
        // starts at (7 + 2) * 3 = 27.
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[at], rgb[at + 1], rgb[at + 2]};
    }
};

inline Decoded ReadPng(const std::vector<std::uint8_t>& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Decoded decoded;
    if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) return decoded;
    image.format = PNG_FORMAT_RGB;
    decoded.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return {};
    }
    decoded.width = static_cast<int>(image.width);
    decoded.height = static_cast<int>(image.height);
    return decoded;
}

inline bool operator==(const Rgb& a, const Rgb& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace mox::picture::test
