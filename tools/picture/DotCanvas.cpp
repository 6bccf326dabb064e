#include "picture/DotCanvas.h"

#include <algorithm>

namespace mox::picture {

DotCanvas::DotCanvas(int width, int maxRows)
    : width_(width),
      maxRows_(maxRows),
      stride_((width + 7) / 8),
      blank_(static_cast<std::size_t>(stride_)) {}

void DotCanvas::Extend(int rows) {
    rows_ = std::max(rows_, std::min(rows, maxRows_));
}

void DotCanvas::Forget(int rows) {
    rows = std::min(rows, rows_);
    if (rows <= first_) return;
    const int dropped = std::min(rows, Held()) - first_;
    bits_.erase(bits_.begin(), bits_.begin() + static_cast<std::ptrdiff_t>(dropped) * stride_);
    first_ = rows;
    // A tall image's rows, once written, should not keep their memory.
    if (bits_.capacity() > 2 * bits_.size() + 64 * 1024) bits_.shrink_to_fit();
}

const std::uint8_t* DotCanvas::Row(int y) const {
    if (y < first_ || y >= Held()) return blank_.data();
    return &bits_[static_cast<std::size_t>(y - first_) * stride_];
}

bool DotCanvas::At(int x, int y) const {
    if (x < 0 || x >= width_ || y < 0 || y >= rows_) return false;
    return (Row(y)[x >> 3] & (0x80 >> (x & 7))) != 0;
}

void DotCanvas::Put(int x, int y, bool dot) {
    if (x < 0 || x >= width_ || y < first_ || y >= maxRows_) return;
    Extend(y + 1);
    if (y >= Held()) {
        if (!dot) return;
        bits_.resize(static_cast<std::size_t>(y + 1 - first_) * stride_);
    }
    std::uint8_t& byte = HeldRow(y)[x >> 3];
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
    top = std::max(first_, top);
    bottom = std::min(Held(), bottom);
    if (top >= bottom) return false;
    const auto first = bits_.begin() + static_cast<std::ptrdiff_t>(top - first_) * stride_;
    const auto last = bits_.begin() + static_cast<std::ptrdiff_t>(bottom - first_) * stride_;
    return std::any_of(first, last, [](std::uint8_t byte) { return byte != 0; });
}

}  // namespace mox::picture
