#include "os/posix/text/Widening.h"

#include <algorithm>
#include <cerrno>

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

}  // namespace

bool WidenText(IconvConverter& converter, const WideningRules& rules, std::string_view text,
               ConversionBuffer& output) {
    const char* in = text.data();
    std::size_t left = text.size();
    for (;;) {
        const int error = converter.Convert(&in, &left, output);
        if (error == 0) break;
        if (error != EILSEQ && error != EINVAL) {
            FailWithErrno(error);
            return false;
        }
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
    if (const int error = converter.Finish(output); error != 0) {
        FailWithErrno(error);
        return false;
    }
    return true;
}

}  // namespace mox::platform::posix
