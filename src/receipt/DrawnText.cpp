#include "receipt/DrawnText.h"

#include <algorithm>
#include <utility>

namespace mox::receipt {
namespace {

constexpr char32_t FirstPrintable = 0x20;
constexpr char32_t FirstAfterC1 = 0xA0;
constexpr char32_t Delete = 0x7F;
constexpr char32_t LastInFirstPlane = 0xFFFF;

// Hebrew to the Arabic extensions, the Hebrew and Arabic presentation forms, and the planes'
// right-to-left scripts.
constexpr std::pair<char32_t, char32_t> RightToLeftBlocks[] = {
    {0x0590, 0x08FF}, {0xFB1D, 0xFDFF}, {0xFE70, 0xFEFF}, {0x10800, 0x10FFF}, {0x1E800, 0x1EFFF}};

}  // namespace

bool IsRightToLeftLetter(char32_t c) {
    if (c < RightToLeftBlocks[0].first) return false;
    return std::any_of(std::begin(RightToLeftBlocks), std::end(RightToLeftBlocks),
                       [c](const auto& block) { return c >= block.first && c <= block.second; });
}

bool HasRightToLeftLetter(std::u32string_view text) {
    // Asked of every line: the first block's bound alone for the characters below it.
    for (const char32_t c : text) {
        if (c >= RightToLeftBlocks[0].first && IsRightToLeftLetter(c)) return true;
    }
    return false;
}

bool IsControl(char32_t c) {
    return c < FirstPrintable || (c >= Delete && c < FirstAfterC1);
}

namespace {

// HeldByTables, inlined where every character of every line is asked.
inline bool Held(const TextTables& tables, char32_t c) {
    if (c >= FirstPrintable && c < Delete) return true;
    if (c > LastInFirstPlane) return false;
    return tables.firstHolding[tables.firstBlockOf[c >> 8]][c & 0xFF] != 0;
}

bool PrintsAsText(const TextTables& tables, char32_t c,
                  const std::function<bool(char32_t)>& printedAsText) {
    return IsControl(c) || Held(tables, c) || (printedAsText && printedAsText(c));
}

}  // namespace

bool HeldByTables(const TextTables& tables, char32_t c) {
    return Held(tables, c);
}

bool NeedsDrawing(const TextTables& tables, std::u32string_view line,
                  const std::function<bool(char32_t)>& printedAsText) {
    for (const char32_t c : line) {
        // Every line is asked: what a table holds and is not written right to left goes first.
        if (c < RightToLeftBlocks[0].first && Held(tables, c)) continue;
        if (IsRightToLeftLetter(c) || !PrintsAsText(tables, c, printedAsText)) return true;
    }
    return false;
}

std::vector<TablePiece> SplitByTables(const TextTables& tables, std::u32string_view text,
                                      const std::function<bool(char32_t)>& printedAsText) {
    std::vector<TablePiece> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Control characters go with the tables, which print them as '?'.
        const bool held = PrintsAsText(tables, text[i], printedAsText);
        if (i > start && held != pieces.back().held) {
            pieces.back().text = text.substr(start, i - start);
            start = i;
        }
        if (i == start) pieces.push_back({{}, held});
    }
    if (!pieces.empty()) pieces.back().text = text.substr(start);
    return pieces;
}

DotBitmap Magnified(const DotBitmap& bitmap, std::uint32_t width, std::uint32_t height) {
    if (width == 1 && height == 1) return bitmap;
    DotBitmap out{bitmap.width * width, bitmap.height * height, {}};
    out.dots.resize(std::size_t{out.width} * out.height);
    for (std::uint32_t y = 0; y < out.height; ++y)
        for (std::uint32_t x = 0; x < out.width; ++x)
            out.dots[std::size_t{y} * out.width + x] =
                bitmap.dots[std::size_t{y / height} * bitmap.width + x / width];
    return out;
}

DotBitmap AtFootOf(const DotBitmap& bitmap, std::uint32_t rows) {
    if (bitmap.height == rows) return bitmap;
    DotBitmap out{bitmap.width, rows, std::vector<std::uint8_t>(std::size_t{bitmap.width} * rows)};
    const std::uint32_t kept = std::min(rows, bitmap.height);
    std::copy_n(bitmap.dots.begin(), std::size_t{kept} * bitmap.width,
                out.dots.begin() + std::size_t{rows - kept} * bitmap.width);
    return out;
}

DotBitmap SideBySide(const std::vector<DotBitmap>& parts) {
    DotBitmap out;
    for (const DotBitmap& part : parts) {
        out.width += part.width;
        out.height = std::max(out.height, part.height);
    }
    out.dots.resize(std::size_t{out.width} * out.height);
    std::uint32_t left = 0;
    for (const DotBitmap& part : parts) {
        for (std::uint32_t y = 0; y < part.height; ++y)
            std::copy_n(part.dots.begin() + std::size_t{y} * part.width, part.width,
                        out.dots.begin() + std::size_t{y} * out.width + left);
        left += part.width;
    }
    return out;
}

}  // namespace mox::receipt
