#include "bench/GreyPicture.h"

namespace mox::bench {

std::vector<std::uint8_t> GreyPicture(std::uint32_t width, std::uint32_t height) {
    constexpr std::int64_t discRadius = 200;
    const std::int64_t rampSpan = std::int64_t{width} - 1 + height - 1;
    std::vector<std::uint8_t> pixels(std::size_t{width} * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::int64_t ramp = (std::int64_t{x} + y) * 255 / rampSpan;
            // Twice the distance from the centre, so that odd sizes stay in integers.
            const std::int64_t dx = 2 * std::int64_t{x} - width;
            const std::int64_t dy = 2 * std::int64_t{y} - height;
            const bool inDisc = dx * dx + dy * dy < 4 * discRadius * discRadius;
            pixels[std::size_t{y} * width + x] =
                static_cast<std::uint8_t>(inDisc ? 255 - ramp : ramp);
        }
    }
    return pixels;
}

}  // namespace mox::bench
