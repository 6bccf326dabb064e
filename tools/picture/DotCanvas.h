#pragma once
// The paper's print area as dots, one bit each, growing downwards as the printer feeds. It keeps
// only the rows from the first not yet forgotten (written out) to the last dot: blank paper fed
// past takes no memory, and rows past a fixed number are dropped, so that no job runs it past
// what its numbers hold.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "picture/DotImage.h"

namespace mox::picture {

class DotCanvas {
  public:
    DotCanvas(int width, int maxRows);

    int Width() const { return width_; }
    // Rows that hold a dot or were fed past; grows with every mark and feed.
    int Rows() const { return rows_; }
    int MaxRows() const { return maxRows_; }
    // Makes the paper at least `rows` long (at most MaxRows).
    void Extend(int rows);
    // The rows above `rows` are done with: their dots are dropped, and read as blank.
    void Forget(int rows);
    int Forgotten() const { return first_; }

    bool At(int x, int y) const;
    // Dots outside the print area or past MaxRows are dropped, as a printer drops them; so are
    // dots on forgotten rows.
    void Put(int x, int y, bool dot);
    void Fill(int x, int y, int width, int height, bool dot);
    // Each dot of the image as a block of scaleX x scaleY dots, set to `dot` (false clears them,
    // for white on black); its blanks leave the paper as it is.
    void Draw(const DotImage& image, int x, int y, int scaleX = 1, int scaleY = 1, bool dot = true);
    // `width` x `height` dots, dotAt(column, row) telling each, drawn as blocks of scaleX x
    // scaleY dots set to `dot`; what falls off the print area or past MaxRows is never asked.
    template <typename DotAt>
    void DrawDots(int x, int y, int width, int height, int scaleX, int scaleY, bool dot,
                  DotAt dotAt) {
        const int lastRow = std::min(height, (maxRows_ - y + scaleY - 1) / scaleY);
        const int lastColumn = std::min(width, (width_ - x + scaleX - 1) / scaleX);
        for (int row = std::max(0, -y / scaleY); row < lastRow; ++row)
            for (int column = std::max(0, -x / scaleX); column < lastColumn; ++column) {
                if (!dotAt(column, row)) continue;
                if (scaleX == 1 && scaleY == 1)
                    Put(x + column, y + row, dot);
                else
                    Fill(x + column * scaleX, y + row * scaleY, scaleX, scaleY, dot);
            }
    }
    // Rows [top, top + height) turned by 180 degrees across the whole width.
    void TurnOver(int top, int height);
    // True when a row in [top, bottom) holds a dot.
    bool AnyDot(int top, int bottom) const;
    // A row as packed bits, most significant bit first (Width() bits).
    const std::uint8_t* Row(int y) const;

  private:
    // The rows that hold dots: [first_, Held()).
    int Held() const { return first_ + static_cast<int>(bits_.size() / stride_); }
    std::uint8_t* HeldRow(int y) { return &bits_[static_cast<std::size_t>(y - first_) * stride_]; }

    int width_;
    int maxRows_;
    int stride_;
    int rows_ = 0;
    int first_ = 0;
    std::vector<std::uint8_t> bits_;
    std::vector<std::uint8_t> blank_;
};

}  // namespace mox::picture
