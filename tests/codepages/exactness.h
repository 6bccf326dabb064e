#pragma once
// Texts for the exact conversion to a code page, held against both backends: with a character
// the page lacks (or an unpaired surrogate) it fails where the replacing conversion writes the
// default character; without one it gives the same bytes.

#include <cstdint>

namespace mox::test {

struct InexactText {
    std::uint32_t codePage;
    const char16_t* text;
};

inline constexpr InexactText InexactTexts[] = {
    {1252, u"a\u0142b"},  {1252, u"x\U0001F600"}, {1252, u"x\xD800"},       {437, u"\u4E2D"},
    {65001, u"x\xD800y"}, {65001, u"\xDC00"},     {65001, u"\xDC00\xD800"}, {54936, u"\xD800"},
};

struct ExactText {
    std::uint32_t codePage;
    const char16_t* text;
    const char* bytes;
};

inline constexpr ExactText ExactTexts[] = {
    {1252, u"caf\u00E9 \u20AC", "caf\xE9 \x80"},
    {437, u"\u00E9\u2591", "\x82\xB0"},
    {65001, u"\U0001F600", "\xF0\x9F\x98\x80"},
    // Private-use characters a page reads from its undefined bytes or user-defined pairs go back
    // exactly.
    {857, u"\xF8BB", "\xD5"},
    {932, u"\xF8F0", "\xA0"},
    {936, u"\xE4C6\xE000", "\xA1\x40\xAA\xA1"},
    {950, u"\xEEB8", "\x81\x40"},
};

}  // namespace mox::test
