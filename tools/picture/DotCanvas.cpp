#include "picture/DotCanvas.h"

#include <algorithm>

namespace mox::picture {

DotCanvas::DotCanvas(int width, int maxRows)
    : width_(width), maxRows_(maxRows), stride_((width + 7) / 8) {}

void DotCanvas::Extend(int rows) {
    rows = std::min(rows, maxRows_);
    if (rows <= rows_) return;
    bits_.resize(static_cast<std::size_t>(rows) * stride_);
    rows_ = rows;
}

bool DotCanvas::At(int x, int y) const {
    if (x < 0 || x >= width_ || y < 0 || y >= rows_) return false;
    return (Row(y)[x >> 3] & (0x80 >> (x & 7))) != 0;
}

void DotCanvas::Put(int x, int y, bool dot) {
    if (x < 0 || x >= width_ || y < 0 || y >= maxRows_) return;
    Extend(y + 1);
    std::uint8_t& byte = bits_[static_cast<std::size_t>(y) * stride_ + (x >> 3)];
    const std::uint8_t bit = 0x80 >> (x & 7);
    byte = dot ? (byte | bit) : (byte & ~bit);
}

void DotCanvas::Fill(int x, int y, int width, int height, bool dot) {
    const int left = std::max(0, x);
    const int right = std::min(width_, x + width);
    const int top = std::max(0, y);
    const int bottom = std::min(maxRows_, y + height);
    for (int row = top; row < bottom; ++row)
        for (int column = left; column < right; ++column) Put(column, row, dot);
}

void DotCanvas::Draw(const DotImage& image, int x, int y, int scaleX, int scaleY, bool dot) {
    DrawDots(x, y, image.width, image.height, scaleX, scaleY, dot,
             [&image](int column, int row) { return image.At(column, row); });
}

void DotCanvas::TurnOver(int top, int height) {
    top = std::max(0, top);
    Extend(top + height);
    const int bottom = std::min(rows_, top + height);
    // Dot (x, y) and its turned place swap; a middle row of an odd band swaps within itself.
    for (int y = top, turned = bottom - 1; y <= turned; ++y, --turned) {
        const int columns = y == turned ? width_ / 2 : width_;
        for (int x = 0; x < columns; ++x) {
            const bool dot = At(x, y);
            Put(x, y, At(width_ - 1 - x, turned));
            Put(width_ - 1 - x, turned, dot);
        }
    }
}

bool DotCanvas::AnyDot(int top, int bottom) const {
    top = std::max(0, top);
    bottom = std::min(rows_, bottom);
    if (top >= bottom) return false;
    const auto first = bits_.begin() + static_cast<std::ptrdiff_t>(top) * stride_;
    const auto last = bits_.begin() + static_cast<std::ptrdiff_t>(bottom) * stride_;
    return std::any_of(first, last, [](std::uint8_t byte) { return byte != 0; });
}

}  // namespace mox::picture
