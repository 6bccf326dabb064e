#include "escpos/GlyphWidth.h"

#include <algorithm>
#include <array>

namespace mox::escpos {
namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// The marks and format characters the code tables' upper halves hold, in order.
constexpr std::array<Range, 17> ZeroWidth{{
    {0x0300, 0x036F},
    {0x0483, 0x0489},
    {0x0591, 0x05BD},
    {0x05BF, 0x05BF},
    {0x05C1, 0x05C2},
    {0x05C4, 0x05C5},
    {0x05C7, 0x05C7},
    {0x0610, 0x061A},
    {0x064B, 0x065F},
    {0x0670, 0x0670},
    {0x0E31, 0x0E31},
    {0x0E34, 0x0E3A},
    {0x0E47, 0x0E4E},
    {0x200B, 0x200F},
    {0x202A, 0x202E},
    {0x20D0, 0x20FF},
    {0xFE20, 0xFE2F},
}};

}  // namespace

char32_t FirstCodePoint(std::string_view utf8) {
    if (utf8.empty()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    const unsigned char lead = byte(0);
    const std::size_t extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    if (utf8.size() <= extra) return 0;
    char32_t point = extra == 0 ? lead : lead & (0x3F >> extra);
    for (std::size_t i = 1; i <= extra; ++i) point = (point << 6) | (byte(i) & 0x3F);
    return point;
}

std::uint8_t TerminalColumns(std::string_view glyph) {
    const char32_t point = FirstCodePoint(glyph);
    const bool zero = std::any_of(ZeroWidth.begin(), ZeroWidth.end(), [point](const Range& r) {
        return point >= r.first && point <= r.last;
    });
    return zero ? 0 : 1;
}

}  // namespace mox::escpos
