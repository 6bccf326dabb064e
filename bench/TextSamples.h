#pragma once
// The texts SendStringW is timed with on both binaries, against iconv(3) on Linux and against
// WideCharToMultiByte under Wine: the code pages receipts use most, and a text of which every
// twentieth character is not in its page.

#include <cstddef>
#include <cstdint>
#include <string>

namespace mox::bench {

constexpr std::size_t SmallText = 1u << 20;
// Large enough to outgrow the caches, so that what the library adds to one conversion, copies
// and fresh memory, shows.
constexpr std::size_t LargeText = 16u << 20;

struct Sample {
    std::uint32_t codePage;
    const char* charset;
    // Repeated to the length of the text.
    const char16_t* line;
};

// Every character of these lines is in its page.
constexpr Sample Utf8Text{65001, "UTF-8",
                          u"Caf\u00E9 cr\u00E8me 2 x 3,20 \u20AC \u4E2D\u6587 \U0001F9FE\n"};
constexpr Sample WesternText{
    1252, "CP1252",
    u"Cr\u00E8me br\u00FBl\u00E9e, Gr\u00F6\u00DFe \u201CZo\u00EB\u201D 12,70 \u20AC\n"};
constexpr Sample OemText{437, "CP437",
                         u"Caf\u00E9 \u00F1and\u00FA \u00DCber \u00BD \u2591\u2592\u2593 "
                         u"\u2502\u250C\u2510 \u03B1\u00DF\n"};
constexpr Sample ChineseText{
    936, "CP936",
    u"\u4E2D\u6587\u6536\u636E\uFF1A\u5496\u5561 2 x 3,20 \u5143 \u5408\u8BA1 12,70\n"};
// Nineteen characters of the page, then one it lacks.
constexpr Sample UnmappableText{1252, "CP1252", u"Caf\u00E9 cr\u00E8me x 3,20\u20AC\u4E2D"};

inline std::u16string TextOf(const Sample& sample, std::size_t units) {
    const std::u16string line = sample.line;
    std::u16string text;
    text.reserve(units);
    while (text.size() + line.size() <= units) text += line;
    text.resize(units, u'x');
    return text;
}

}  // namespace mox::bench
