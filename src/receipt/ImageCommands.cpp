#include "receipt/ImageCommands.h"

#include <algorithm>

#include "MoxReceipt.h"
#include "receipt/RealTimeCommands.h"

namespace mox::receipt {
namespace {

constexpr char Esc = 0x1B;
constexpr char Gs = 0x1D;
constexpr char LineFeed = 0x0A;
constexpr std::uint8_t Dle = 0x10;

// The most rows one GS v 0 command carries: printers differ in the height they take, and the
// least a maker's reference we know of allows is 343 rows (others take 2303).
constexpr std::uint32_t RasterBandRows = 343;
// ESC * 33: 24 dots a column, three bytes top first, one column a dot across.
constexpr char DoubleDensity24 = 33;
constexpr std::uint32_t BitImageBandRows = 24;
constexpr std::uint32_t BytesPerColumn = BitImageBandRows / 8;

// The bitmap where it prints on the line: `left` white dots before it, cut at the line's end.
class PlacedBitmap {
  public:
    PlacedBitmap(const DotBitmap& bitmap, std::uint32_t lineDots, std::int32_t alignment)
        : bitmap_(bitmap), shown_(std::min(bitmap.width, lineDots)) {
        const std::uint32_t room = lineDots - shown_;
        left_ = alignment == MOX_RECEIPT_ALIGN_CENTRE  ? room / 2
                : alignment == MOX_RECEIPT_ALIGN_RIGHT ? room
                                                       : 0;
    }
    std::uint32_t Width() const { return left_ + shown_; }
    std::uint32_t Height() const { return shown_ == 0 ? 0 : bitmap_.height; }
    // White outside the bitmap.
    bool Black(std::uint32_t x, std::uint32_t y) const {
        if (x < left_ || x >= left_ + shown_ || y >= bitmap_.height) return false;
        return bitmap_.dots[std::size_t{y} * bitmap_.width + (x - left_)] != 0;
    }

    // Row y as raster bytes, first dot in the high bit, into out (zeroed, Width()/8 rounded up):
    // a byte at a time in a register, and only the bitmap's part of the line.
    void PackRow(std::uint32_t y, char* out) const {
        const std::uint8_t* const dots = bitmap_.dots.data() + std::size_t{y} * bitmap_.width;
        std::uint32_t byte = 0;
        std::uint32_t x = left_;
        for (std::uint32_t i = 0; i < shown_; ++i, ++x) {
            byte = byte << 1 | (dots[i] != 0);
            if (x % 8 == 7) {
                out[x / 8] = static_cast<char>(byte);
                byte = 0;
            }
        }
        if (x % 8 != 0) out[x / 8] = static_cast<char>(byte << (8 - x % 8));
    }

  private:
    const DotBitmap& bitmap_;
    std::uint32_t shown_;
    std::uint32_t left_ = 0;
};

void AddWord(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// A printer acts on DLE EOT, DLE ENQ and DLE DC4 wherever they arrive, image data included, so
// no pair of data bytes may read as one. The DLE byte (0x10) has one black dot among its eight,
// and clearing it breaks the pair without making another (0x00 begins none): the picture loses
// one lone dot, an eighth of a millimetre in a light part of a dithered picture, where a dot's
// place is noise anyway, or one dot of a symbol's module, which its error correction takes.
void ClearRealTimePairs(std::string& data) {
    for (std::size_t i = 0; i + 1 < data.size(); ++i) {
        if (static_cast<std::uint8_t>(data[i]) != Dle) continue;
        const auto next = static_cast<std::uint8_t>(data[i + 1]);
        if (next == 0x04 || next == 0x05 || next == 0x14) data[i] = 0;
    }
}

// GS v 0 bands: 1 bit a dot, the first dot of a row in the high bit, rows padded with white.
std::string RasterBands(const PlacedBitmap& placed) {
    const std::uint32_t rowBytes = (placed.Width() + 7) / 8;
    std::string out;
    for (std::uint32_t top = 0; top < placed.Height(); top += RasterBandRows) {
        const std::uint32_t rows = std::min(RasterBandRows, placed.Height() - top);
        out += {Gs, 'v', '0', 0};
        AddWord(out, rowBytes);
        AddWord(out, rows);
        std::string data(std::size_t{rowBytes} * rows, '\0');
        for (std::uint32_t y = 0; y < rows; ++y) placed.PackRow(top + y, &data[y * rowBytes]);
        ClearRealTimePairs(data);
        out += data;
    }
    return out;
}

// One ESC * 33 command of the 24 rows from top, `columns` wide (white past the bitmap).
void AppendBitImageBand(const PlacedBitmap& placed, std::uint32_t top, std::uint32_t columns,
                        std::string& out) {
    out += {Esc, '*', DoubleDensity24};
    AddWord(out, columns);
    std::string data(std::size_t{columns} * BytesPerColumn, '\0');
    for (std::uint32_t x = 0; x < placed.Width(); ++x)
        for (std::uint32_t row = 0; row < BitImageBandRows; ++row)
            if (placed.Black(x, top + row))
                data[std::size_t{x} * BytesPerColumn + row / 8] |=
                    static_cast<char>(0x80 >> (row % 8));
    ClearRealTimePairs(data);
    out += data;
}

// ESC * bands of 24 rows, each ended by a line feed that moves the paper exactly 24 dots so that
// the bands touch; the line spacing goes back to the printer's default after.
std::string BitImageLines(const PlacedBitmap& placed) {
    std::string out{Esc, '3', static_cast<char>(BitImageBandRows)};
    for (std::uint32_t top = 0; top < placed.Height(); top += BitImageBandRows) {
        AppendBitImageBand(placed, top, placed.Width(), out);
        out += LineFeed;
    }
    out += {Esc, '2'};
    return out;
}

}  // namespace

std::string InlineBitImage(const DotBitmap& bitmap) {
    const PlacedBitmap placed(bitmap, bitmap.width, MOX_RECEIPT_ALIGN_LEFT);
    // The data are cleared of real-time commands; a width whose bytes would form one with its
    // neighbours takes a white column more.
    for (std::uint32_t columns = placed.Width();; ++columns) {
        std::string out;
        AppendBitImageBand(placed, 0, columns, out);
        if (!HoldsRealTimeCommand(out)) return out;
    }
}

std::string ImageCommands(const DotBitmap& bitmap, const ReceiptProfile& profile,
                          std::int32_t alignment) {
    const PlacedBitmap placed(bitmap, profile.printWidthDots, alignment);
    if (placed.Height() == 0) return {};
    return profile.rasterImage ? RasterBands(placed) : BitImageLines(placed);
}

}  // namespace mox::receipt
