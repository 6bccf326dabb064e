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

// The blocks of East Asian Width W and F: Hangul Jamo, the CJK radicals to Yi, Hangul
// syllables, the compatibility ideographs, the vertical and small forms, the fullwidth forms,
// and the ideographs of planes 2 and 3.
constexpr std::pair<char32_t, char32_t> EastAsianWideBlocks[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF},  {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},  {0xFE10, 0xFE19}, {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD}};

}  // namespace

bool IsEastAsianWide(char32_t c) {
    if (c < EastAsianWideBlocks[0].first) return false;
    return std::any_of(std::begin(EastAsianWideBlocks), std::end(EastAsianWideBlocks),
                       [c](const auto& block) { return c >= block.first && c <= block.second; });
}

ScriptsHeld ScriptsOf(std::u32string_view text) {
    static_assert(RightToLeftBlocks[0].first < EastAsianWideBlocks[0].first);
    ScriptsHeld held;
    for (const char32_t c : text) {
        // Latin, Greek and Cyrillic, most of what receipts hold, are below both.
        if (c < RightToLeftBlocks[0].first) {
            held.carriageReturn |= c == U'\r';
            continue;
        }
        if (IsRightToLeftLetter(c)) {
            held.rightToLeft = true;
        } else if (IsEastAsianWide(c)) {
            held.eastAsianWide = true;
        }
    }
    return held;
}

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

namespace {

std::uint32_t DotsOf(const InlinePart& part, std::uint32_t columnDots, const WideCharacters& wide) {
    if (part.kind == InlinePart::Kind::Band) return part.band.width;
    const WideCharacters none;
    return static_cast<std::uint32_t>(
               ColumnsOf(part.text, part.kind == InlinePart::Kind::Text ? wide : none)) *
           columnDots;
}

DotBitmap LeftOf(const DotBitmap& bitmap, std::uint32_t width) {
    DotBitmap out{width, bitmap.height, {}};
    for (std::uint32_t y = 0; y < bitmap.height; ++y)
        out.dots.insert(out.dots.end(), bitmap.dots.begin() + std::size_t{y} * bitmap.width,
                        bitmap.dots.begin() + std::size_t{y} * bitmap.width + width);
    return out;
}

// The part cut to at most room dots: a band to its dots, text to whole characters.
InlinePart CutTo(const InlinePart& part, std::uint32_t room, std::uint32_t columnDots,
                 const WideCharacters& wide) {
    if (part.kind == InlinePart::Kind::Band) return {part.kind, {}, LeftOf(part.band, room)};
    InlinePart cut{part.kind, {}, {}};
    for (const char32_t c : part.text) {
        cut.text += c;
        if (DotsOf(cut, columnDots, wide) > room) {
            cut.text.pop_back();
            break;
        }
    }
    return cut;
}

// Blank dots as spaces for the whole columns and a white band for the rest, the band nearest
// the cell's own parts.
void AddPadding(std::vector<InlinePart>& parts, std::uint32_t dots, std::uint32_t columnDots,
                bool before) {
    InlinePart spaces{InlinePart::Kind::Text, std::u32string(dots / columnDots, U' '), {}};
    const std::uint32_t rest = dots % columnDots;
    InlinePart white{
        InlinePart::Kind::Band,
        {},
        {rest, InlineBandRows, std::vector<std::uint8_t>(std::size_t{rest} * InlineBandRows)}};
    std::vector<InlinePart> padding;
    if (!spaces.text.empty()) padding.push_back(std::move(spaces));
    if (rest > 0) padding.insert(before ? padding.end() : padding.begin(), std::move(white));
    parts.insert(before ? parts.begin() : parts.end(), padding.begin(), padding.end());
}

// Neighbouring bands made one, so the white dots travel with the drawn ones.
std::vector<InlinePart> BandsJoined(std::vector<InlinePart> parts) {
    std::vector<InlinePart> joined;
    for (InlinePart& part : parts) {
        if (part.kind == InlinePart::Kind::Band ? part.band.width == 0 : part.text.empty())
            continue;
        if (!joined.empty() && part.kind == InlinePart::Kind::Band &&
            joined.back().kind == InlinePart::Kind::Band) {
            joined.back().band = SideBySide({joined.back().band, part.band});
        } else {
            joined.push_back(std::move(part));
        }
    }
    return joined;
}

}  // namespace

std::vector<InlinePart> FittedTo(std::vector<InlinePart> parts, std::uint32_t dots,
                                 std::uint32_t columnDots, Alignment alignment,
                                 const WideCharacters& wide) {
    std::vector<InlinePart> fitted;
    std::uint32_t used = 0;
    for (const InlinePart& part : parts) {
        const std::uint32_t width = DotsOf(part, columnDots, wide);
        if (used + width <= dots) {
            fitted.push_back(part);
            used += width;
            continue;
        }
        InlinePart cut = CutTo(part, dots - used, columnDots, wide);
        used += DotsOf(cut, columnDots, wide);
        fitted.push_back(std::move(cut));
        break;
    }
    const std::uint32_t room = dots - used;
    const std::uint32_t before = alignment == Alignment::Right    ? room
                                 : alignment == Alignment::Centre ? room / 2
                                                                  : 0;
    AddPadding(fitted, before, columnDots, true);
    AddPadding(fitted, room - before, columnDots, false);
    return BandsJoined(std::move(fitted));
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
