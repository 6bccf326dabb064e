#pragma once
// A picture of printer dots, one byte per dot: a glyph, a symbol or an image before it goes on
// the paper (or, in moxprint print, before it is sent as a raster image).

#include <cstdint>
#include <vector>

namespace mox::picture {

struct DotImage {
    int width = 0;
    int height = 0;
    // Row by row, 1 for a dot, 0 for none.
    std::vector<std::uint8_t> dots;

    DotImage() = default;
    // w x h dots, none set.
    DotImage(int w, int h) : width(w), height(h), dots(static_cast<std::size_t>(w) * h) {}

    bool At(int x, int y) const { return dots[static_cast<std::size_t>(y) * width + x] != 0; }
    void Set(int x, int y) { dots[static_cast<std::size_t>(y) * width + x] = 1; }
};

}  // namespace mox::picture
