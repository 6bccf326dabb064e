/*
 * Converts between UTF-16 units and UTF-7 by hand, appending to the caller's buffer. Both
 * directions walk the input once, switching between characters that stand for themselves and
 * base64 runs, whose bits pass through a small accumulator. Surrogates get no check: each half
 * travels as its own 16 bits.
 */
#include "os/posix/text/Utf7.h"

#include <cstdint>
#include <string_view>

namespace mox::platform::posix {

namespace {

constexpr std::string_view Base64Digits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char ShiftIn = '+';
constexpr char ShiftOut = '-';

// What Windows writes as itself: the terminator and RFC 2152's set D with the blanks; '+' goes
// as "+-", everything else in base64.
bool IsDirect(char16_t unit) noexcept {
    if ((unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') ||
        (unit >= u'0' && unit <= u'9')) {
        return true;
    }
    // The explicit length keeps the leading NUL from ending the set at once.
    return std::u16string_view(u"\0\t\n\r '(),-./:?", 15).find(unit) != std::u16string_view::npos;
}

int Base64Value(char byte) noexcept {
    const std::size_t at = Base64Digits.find(byte);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

void AppendUnit(ConversionBuffer& output, char16_t unit) {
    output.Append(reinterpret_cast<const char*>(&unit), sizeof unit);
}

}  // namespace

void EncodeUtf7(std::u16string_view text, ConversionBuffer& output) {
    const std::size_t units = text.size();
    for (std::size_t at = 0; at < units;) {
        const char16_t unit = text[at];
        if (IsDirect(unit)) {
            output.Append(static_cast<char>(unit), 1);
            ++at;
            continue;
        }
        if (unit == ShiftIn) {
            output.Append("+-", 2);
            ++at;
            continue;
        }
        // Windows closes every base64 run with '-', whatever follows it.
        output.Append(ShiftIn, 1);
        std::uint32_t bits = 0;
        int bitCount = 0;
        // The first unit has already failed both tests, so a run is never empty and cannot come
        // out as "+-", which means a plus sign.
        for (; at < units && !IsDirect(text[at]) && text[at] != ShiftIn; ++at) {
            bits = (bits << 16) | text[at];
            bitCount += 16;
            while (bitCount >= 6) {
                bitCount -= 6;
                output.Append(Base64Digits[(bits >> bitCount) & 0x3F], 1);
            }
        }
        // Pads the last digit with zero bits. U+00E9 gives 0 and 14, then the four bits left,
        // 1001, become 36: "+AOk-".
        if (bitCount > 0) output.Append(Base64Digits[(bits << (6 - bitCount)) & 0x3F], 1);
        output.Append(ShiftOut, 1);
    }
}

void DecodeUtf7(std::string_view text, ConversionBuffer& output) {
    const std::size_t size = text.size();
    for (std::size_t at = 0; at < size;) {
        if (text[at] != ShiftIn) {
            // The cast to unsigned char keeps a byte such as 0xE9 from being sign-extended to
            // 0xFFE9.
            AppendUnit(output, static_cast<unsigned char>(text[at]));
            ++at;
            continue;
        }
        ++at;
        if (at < size && text[at] == ShiftOut) {
            AppendUnit(output, u'+');
            ++at;
            continue;
        }
        std::uint32_t bits = 0;
        int bitCount = 0;
        // A byte outside the alphabet yields -1 and ends the run. Fewer than 16 bits left over are
        // dropped: "AOk" holds 18, one unit and two bits of padding.
        for (int value; at < size && (value = Base64Value(text[at])) >= 0; ++at) {
            bits = (bits << 6) | static_cast<std::uint32_t>(value);
            bitCount += 6;
            if (bitCount >= 16) {
                bitCount -= 16;
                // Narrowing to 16 bits discards the bits of units already written, which still sit
                // above.
                AppendUnit(output, static_cast<char16_t>(bits >> bitCount));
            }
        }
        // The '-' that ends a run is taken with it; any other byte stands for itself.
        if (at < size && text[at] == ShiftOut) ++at;
    }
}

}  // namespace mox::platform::posix
