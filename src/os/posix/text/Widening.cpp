#include "os/posix/text/Widening.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "os/Platform.h"
#include "os/posix/Errors.h"

namespace mox::platform::posix {

namespace {

constexpr char16_t ReplacementCharacter = u'\uFFFD';

// The length of the longest start of a well-formed UTF-8 sequence, at least 1: the bytes that
// one U+FFFD replaces, as Unicode recommends and Windows does.
std::size_t MaximalUtf8Subpart(const char* position, std::size_t left) noexcept {
    const auto* bytes = reinterpret_cast<const unsigned char*>(position);
    const unsigned char lead = bytes[0];
    std::size_t trailing = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trailing = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trailing = 2;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trailing = 3;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    }
    std::size_t length = 1;
    while (length <= trailing && length < left && bytes[length] >= low && bytes[length] <= high) {
        ++length;
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

// Appends what Windows reads; false with the last error set where the conversion must be exact
// and Windows would refuse the character.
bool AppendReading(const WindowsReading& reading, const WideningRules& rules,
                   ConversionBuffer& output) {
    if (rules.strict && !reading.exact) {
        SetLastError(ErrorNoUnicodeTranslation);
        return false;
    }
    output.Append(reinterpret_cast<const char*>(&reading.unit), sizeof reading.unit);
    return true;
}

bool FailOnIconvError(int error) {
    if (error == 0 || error == EILSEQ || error == EINVAL) return false;
    FailWithErrno(error);
    return true;
}

// A run of characters iconv reads as Windows does, in one call; where iconv refuses one, the
// run goes again character by character, so that a pair iconv swallowed before refusing it
// counts as one character.
bool WidenRun(IconvConverter& converter, const WideningRules& rules, std::string_view run,
              ConversionBuffer& output) {
    const std::size_t before = output.Size();
    const char* in = run.data();
    std::size_t left = run.size();
    const int error = converter.Convert(&in, &left, output);
    if (error == 0) return true;
    if (FailOnIconvError(error)) return false;
    output.Truncate(before);
    converter.Reset();
    for (std::size_t at = 0; at < run.size();) {
        const std::size_t length = CharacterLength(rules.page, run.substr(at));
        const std::size_t mark = output.Size();
        in = run.data() + at;
        left = length;
        const int refusal = converter.Convert(&in, &left, output);
        if (FailOnIconvError(refusal)) return false;
        if (refusal != 0 || left != 0) {
            output.Truncate(mark);
            converter.Reset();
            if (!AppendReading(RefusedReading(rules.page, length), rules, output)) return false;
        }
        at += length;
    }
    return true;
}

// Pages whose characters Windows divides itself: runs that iconv reads between the characters
// Windows reads otherwise.
bool WidenByCharacters(IconvConverter& converter, const WideningRules& rules, std::string_view text,
                       ConversionBuffer& output) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = at;
        std::optional<WindowsReading> reading;
        while (end < text.size() && !(reading = WindowsReadingOf(rules.page, text.substr(end)))) {
            end += CharacterLength(rules.page, text.substr(end));
        }
        if (end > at && !WidenRun(converter, rules, text.substr(at, end - at), output)) {
            return false;
        }
        at = end;
        if (!reading) break;
        if (!AppendReading(*reading, rules, output)) return false;
        at += reading->length;
    }
    return true;
}

// Other character sets (the locale's, UTF-8): where iconv stops, U+FFFD for the bytes it stopped
// at, as many as Unicode's rule for UTF-8 says.
bool WidenRepairingStops(IconvConverter& converter, const WideningRules& rules,
                         std::string_view text, ConversionBuffer& output) {
    const char* in = text.data();
    std::size_t left = text.size();
    for (;;) {
        const int error = converter.Convert(&in, &left, output);
        if (error == 0) return true;
        if (FailOnIconvError(error)) return false;
        if (rules.strict) {
            SetLastError(ErrorNoUnicodeTranslation);
            return false;
        }
        output.Append(reinterpret_cast<const char*>(&ReplacementCharacter),
                      sizeof ReplacementCharacter);
        const std::size_t skipped = rules.utf8 && left > 0 ? MaximalUtf8Subpart(in, left) : 1;
        // glibc's CP949 refuses some undefined pairs after consuming them, leaving less than the
        // repair stands for.
        const std::size_t consumed = std::min(skipped, left);
        in += consumed;
        left -= consumed;
    }
}

}  // namespace

bool WidenText(IconvConverter& converter, const WideningRules& rules, std::string_view text,
               ConversionBuffer& output) {
    const bool byCharacters = rules.page.singleByte || !rules.page.doubleBytes.leadRanges.empty();
    const bool widened = byCharacters ? WidenByCharacters(converter, rules, text, output)
                                      : WidenRepairingStops(converter, rules, text, output);
    if (!widened) return false;
    if (const int error = converter.Finish(output); error != 0) {
        FailWithErrno(error);
        return false;
    }
    return true;
}

}  // namespace mox::platform::posix
