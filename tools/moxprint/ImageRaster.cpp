#include "moxprint/ImageRaster.h"

#include <algorithm>

namespace mox::print {
namespace {

// Whole-number arithmetic throughout, so that every build makes the same dots from the same
// picture.
struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> levels;  // 0 black to 255 white
};

GreyImage GreyOverWhite(const RgbaImage& image) {
    GreyImage grey{image.width, image.height, {}};
    grey.levels.resize(std::size_t(image.width) * image.height);
    for (std::size_t i = 0; i < grey.levels.size(); ++i) {
        const std::uint8_t* p = &image.pixels[i * 4];
        const unsigned luma = (299u * p[0] + 587u * p[1] + 114u * p[2] + 500u) / 1000u;
        const unsigned alpha = p[3];
        grey.levels[i] =
            static_cast<std::uint8_t>((luma * alpha + 255u * (255u - alpha) + 127u) / 255u);
    }
    return grey;
}

// Each new pixel is the mean of the block of old pixels it covers.
GreyImage ScaledToWidth(const GreyImage& grey, int width) {
    if (grey.width <= width) return grey;
    const int height = std::max(
        1, static_cast<int>((std::int64_t{grey.height} * width + grey.width / 2) / grey.width));
    GreyImage scaled{width, height, std::vector<std::uint8_t>(std::size_t(width) * height)};
    for (int y = 0; y < height; ++y) {
        const int y0 = static_cast<int>(std::int64_t{y} * grey.height / height);
        const int y1 =
            std::max(y0 + 1, static_cast<int>(std::int64_t{y + 1} * grey.height / height));
        for (int x = 0; x < width; ++x) {
            const int x0 = static_cast<int>(std::int64_t{x} * grey.width / width);
            const int x1 =
                std::max(x0 + 1, static_cast<int>(std::int64_t{x + 1} * grey.width / width));
            std::uint64_t sum = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    sum += grey.levels[std::size_t(sy) * grey.width + sx];
            const std::uint64_t count = std::uint64_t(y1 - y0) * (x1 - x0);
            scaled.levels[std::size_t(y) * width + x] =
                static_cast<std::uint8_t>((sum + count / 2) / count);
        }
    }
    return scaled;
}

constexpr int Middle = 128;

Bitmap Threshold(const GreyImage& grey) {
    Bitmap bitmap(grey.width, grey.height);
    for (std::size_t i = 0; i < grey.levels.size(); ++i)
        bitmap.dots[i] = grey.levels[i] < Middle ? 1 : 0;
    return bitmap;
}

// The error of each dot goes 7/16 to the right, 3/16 below left, 5/16 below, 1/16 below right.
Bitmap FloydSteinberg(const GreyImage& grey) {
    Bitmap bitmap(grey.width, grey.height);
    // Two rows of accumulated error, one spare column on each side.
    std::vector<int> current(std::size_t(grey.width) + 2);
    std::vector<int> next(current.size());
    for (int y = 0; y < grey.height; ++y) {
        std::fill(next.begin(), next.end(), 0);
        for (int x = 0; x < grey.width; ++x) {
            const std::size_t i = std::size_t(y) * grey.width + x;
            const int level = grey.levels[i] + current[x + 1] / 16;
            const bool black = level < Middle;
            bitmap.dots[i] = black ? 1 : 0;
            const int error = level - (black ? 0 : 255);
            current[x + 2] += error * 7;
            next[x] += error * 3;
            next[x + 1] += error * 5;
            next[x + 2] += error;
        }
        std::swap(current, next);
    }
    return bitmap;
}

}  // namespace

Bitmap RasterizeImage(const RgbaImage& image, int widthDots, Dithering dithering) {
    const GreyImage grey = ScaledToWidth(GreyOverWhite(image), widthDots);
    return dithering == Dithering::Threshold ? Threshold(grey) : FloydSteinberg(grey);
}

std::vector<std::uint8_t> RasterCommands(const Bitmap& bitmap) {
    const int rowBytes = (bitmap.width + 7) / 8;
    std::vector<std::uint8_t> out;
    for (int top = 0; top < bitmap.height; top += RasterBandRows) {
        const int rows = std::min(RasterBandRows, bitmap.height - top);
        out.insert(out.end(),
                   {0x1D, 'v', '0', 0, static_cast<std::uint8_t>(rowBytes & 0xFF),
                    static_cast<std::uint8_t>(rowBytes >> 8),
                    static_cast<std::uint8_t>(rows & 0xFF), static_cast<std::uint8_t>(rows >> 8)});
        for (int y = top; y < top + rows; ++y) {
            const std::uint8_t* dots = &bitmap.dots[std::size_t(y) * bitmap.width];
            for (int byte = 0; byte < rowBytes; ++byte) {
                std::uint8_t packed = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int x = byte * 8 + bit;
                    if (x < bitmap.width && dots[x])
                        packed |= static_cast<std::uint8_t>(0x80 >> bit);
                }
                out.push_back(packed);
            }
        }
    }
    return out;
}

}  // namespace mox::print
