#include "receipt/Dithering.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "MoxReceipt.h"

namespace mox::receipt {
namespace {

// Whole-number arithmetic throughout, so that every build makes the same dots.
constexpr int Middle = 128;
constexpr int White = 255;

// Error spread to the dots not yet made: (columns right, rows down, weight).
struct Share {
    int dx;
    int dy;
    int weight;
};

// Floyd-Steinberg passes on all of the error in sixteenths; Atkinson passes on six eighths,
// which keeps highlights and shadows clean at the cost of some contrast.
constexpr std::array FloydSteinbergShares{Share{1, 0, 7}, Share{-1, 1, 3}, Share{0, 1, 5},
                                          Share{1, 1, 1}};
constexpr int FloydSteinbergDivisor = 16;
constexpr std::array AtkinsonShares{Share{1, 0, 1}, Share{2, 0, 1}, Share{-1, 1, 1},
                                    Share{0, 1, 1}, Share{1, 1, 1}, Share{0, 2, 1}};
constexpr int AtkinsonDivisor = 8;

// The error reaches at most this many rows down and columns to either side.
constexpr int Reach = 2;

// The shares are template arguments, so that their loop unrolls into constants; the rows are
// reached through local pointers, since a store to a dot (a byte) could otherwise alias them.
template <const auto& Shares, int Divisor>
DotBitmap Diffused(const GreyImage& image) {
    DotBitmap bitmap{image.width, image.height, std::vector<std::uint8_t>(image.levels.size())};
    const std::size_t rowLength = std::size_t{image.width} + 2 * Reach;
    // Rows of error in units of 1/Divisor, the current one first, spare columns each side.
    std::array<std::vector<int>, Reach + 1> rows;
    for (auto& row : rows) row.assign(rowLength, 0);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const std::size_t start = std::size_t{y} * image.width;
        const std::uint8_t* const levels = image.levels.data() + start;
        std::uint8_t* const dots = bitmap.dots.data() + start;
        std::array<int*, Reach + 1> errors;
        for (std::size_t i = 0; i < errors.size(); ++i) errors[i] = rows[i].data() + Reach;
        // The error for the next dots of this row stays in registers: each dot waits on the one
        // before it, and a round trip through memory would be on that path.
        std::array<int, Reach + 1> ahead{};
        // Signed, since the error goes one column left too.
        const auto width = static_cast<std::ptrdiff_t>(image.width);
        for (std::ptrdiff_t x = 0; x < width; ++x) {
            const int level = levels[x] + (errors[0][x] + ahead[0]) / Divisor;
            const bool black = level < Middle;
            dots[x] = black ? 1 : 0;
            const int error = level - (black ? 0 : White);
            std::shift_left(ahead.begin(), ahead.end(), 1);
            ahead.back() = 0;
            for (const Share& share : Shares) {
                if (share.dy == 0)
                    ahead[share.dx - 1] += error * share.weight;
                else
                    errors[share.dy][x + share.dx] += error * share.weight;
            }
        }
        std::rotate(rows.begin(), rows.begin() + 1, rows.end());
        std::fill(rows.back().begin(), rows.back().end(), 0);
    }
    return bitmap;
}

// The 8 x 8 Bayer matrix: each of 64 thresholds once, neighbours as far apart as they can be.
constexpr std::array<std::array<std::uint8_t, 8>, 8> Bayer{{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

// A level is black below the middle of its matrix cell's 64th of the range: 2, 6, ... 254, so
// black stays all black and white all white.
DotBitmap Ordered(const GreyImage& image) {
    DotBitmap bitmap{image.width, image.height, std::vector<std::uint8_t>(image.levels.size())};
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const auto& thresholds = Bayer[y % 8];
        const std::size_t start = std::size_t{y} * image.width;
        for (std::uint32_t x = 0; x < image.width; ++x)
            bitmap.dots[start + x] = image.levels[start + x] < thresholds[x % 8] * 4 + 2 ? 1 : 0;
    }
    return bitmap;
}

DotBitmap Threshold(const GreyImage& image) {
    DotBitmap bitmap{image.width, image.height, std::vector<std::uint8_t>(image.levels.size())};
    for (std::size_t i = 0; i < image.levels.size(); ++i)
        bitmap.dots[i] = image.levels[i] < Middle ? 1 : 0;
    return bitmap;
}

}  // namespace

std::optional<Dithering> DitheringOf(std::int32_t value) {
    switch (value) {
        case MOX_RECEIPT_DITHER_FLOYD_STEINBERG:
            return Dithering::FloydSteinberg;
        case MOX_RECEIPT_DITHER_ATKINSON:
            return Dithering::Atkinson;
        case MOX_RECEIPT_DITHER_ORDERED:
            return Dithering::Ordered;
        case MOX_RECEIPT_DITHER_THRESHOLD:
            return Dithering::Threshold;
        default:
            return std::nullopt;
    }
}

DotBitmap Dither(const GreyImage& image, Dithering dithering) {
    switch (dithering) {
        case Dithering::FloydSteinberg:
            return Diffused<FloydSteinbergShares, FloydSteinbergDivisor>(image);
        case Dithering::Atkinson:
            return Diffused<AtkinsonShares, AtkinsonDivisor>(image);
        case Dithering::Ordered:
            return Ordered(image);
        case Dithering::Threshold:
            break;
    }
    return Threshold(image);
}

}  // namespace mox::receipt
