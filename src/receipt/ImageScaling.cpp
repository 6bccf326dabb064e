#include "receipt/ImageScaling.h"

#include <algorithm>

namespace mox::receipt {
namespace {

// Where the n-th of `to` parts of `from` begins.
std::uint32_t Boundary(std::uint32_t n, std::uint32_t from, std::uint32_t to) {
    return static_cast<std::uint32_t>(std::uint64_t{n} * from / to);
}

GreyImage AreaAverage(const GreyImage& image, std::uint32_t width, std::uint32_t height) {
    GreyImage scaled{width, height, std::vector<std::uint8_t>(std::size_t{width} * height)};
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint32_t y0 = Boundary(y, image.height, height);
        const std::uint32_t y1 = std::max(y0 + 1, Boundary(y + 1, image.height, height));
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t x0 = Boundary(x, image.width, width);
            const std::uint32_t x1 = std::max(x0 + 1, Boundary(x + 1, image.width, width));
            std::uint64_t sum = 0;
            for (std::uint32_t sy = y0; sy < y1; ++sy) {
                const std::uint8_t* row = &image.levels[std::size_t{sy} * image.width];
                for (std::uint32_t sx = x0; sx < x1; ++sx) sum += row[sx];
            }
            const std::uint64_t count = std::uint64_t{y1 - y0} * (x1 - x0);
            scaled.levels[std::size_t{y} * width + x] =
                static_cast<std::uint8_t>((sum + count / 2) / count);
        }
    }
    return scaled;
}

GreyImage Nearest(const GreyImage& image, std::uint32_t width, std::uint32_t height) {
    GreyImage scaled{width, height, std::vector<std::uint8_t>(std::size_t{width} * height)};
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row =
            &image.levels[std::size_t{Boundary(y, image.height, height)} * image.width];
        for (std::uint32_t x = 0; x < width; ++x)
            scaled.levels[std::size_t{y} * width + x] = row[Boundary(x, image.width, width)];
    }
    return scaled;
}

}  // namespace

std::uint32_t ScaledHeight(const GreyImage& image, std::uint32_t width) {
    const std::uint64_t rows =
        (std::uint64_t{image.height} * width + image.width / 2) / image.width;
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(rows, 1, UINT32_MAX));
}

GreyImage ScaledToWidth(const GreyImage& image, std::uint32_t width) {
    if (width == image.width) return image;
    const std::uint32_t height = ScaledHeight(image, width);
    return width < image.width ? AreaAverage(image, width, height) : Nearest(image, width, height);
}

}  // namespace mox::receipt
