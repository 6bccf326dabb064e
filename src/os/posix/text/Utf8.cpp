/*
 * Converts UTF-16 to UTF-8 in one pass, writing straight into space reserved at the end of the
 * caller's buffer. EncodeUtf8 joins surrogate pairs into code points, and AppendCodePoint turns
 * each code point into one to four bytes. The buffer's size moves forward once, after the whole
 * text has converted.
 */
#include "os/posix/text/Utf8.h"

#include "os/Platform.h"
#include "os/posix/Errors.h"

namespace mox::platform::posix {

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;
// No unit gives more than three bytes; a pair gives four for its two units.
constexpr std::size_t MostBytesPerUnit = 3;

char* AppendCodePoint(char* out, char32_t c) noexcept {
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace

bool EncodeUtf8(std::u16string_view text, bool strict, ConversionBuffer& output) {
    const std::size_t units = text.size();
    // Reserving the worst case up front is what lets the loop write through a bare pointer:
    // AppendCodePoint checks no bounds.
    output.Reserve(units * MostBytesPerUnit);
    char* const start = output.Tail();
    char* out = start;
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t unit = text[i];
        if (unit < 0xD800 || unit > 0xDFFF) {
            out = AppendCodePoint(out, unit);
        } else if (unit <= 0xDBFF && i + 1 < units && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600,
            // written as F0 9F 98 80.
            out = AppendCodePoint(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (strict) {
            // Returning before Advance leaves the bytes written so far out of the output's size.
            SetLastError(ErrorNoUnicodeTranslation);
            return false;
        } else {
            out = AppendCodePoint(out, ReplacementCharacter);
        }
    }
    output.Advance(static_cast<std::size_t>(out - start));
    return true;
}

}  // namespace mox::platform::posix
