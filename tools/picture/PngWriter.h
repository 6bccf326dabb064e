#pragma once
// PNG files of palette pictures, written with libpng.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace mox::picture {

struct Rgb {
    std::uint8_t red, green, blue;
};

// Fills `indices` (`width` palette indices) with row `y`; it must not throw.
using RowSource = std::function<void(int y, std::uint8_t* indices)>;

// The PNG file of a `width` x `height` picture in the colours of `palette` (at most 256),
// asked for row by row from the top. Empty when libpng fails.
std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const Rgb> palette,
                                    const RowSource& rowAt);

}  // namespace mox::picture
