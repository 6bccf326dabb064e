#pragma once
// A code page to UTF-16 through iconv, reading as Windows does where its table differs from
// iconv's or iconv stops: Windows' own characters for those bytes, its default character or
// U+FFFD for bytes that are no character, or failure when the conversion must be exact.

#include <string_view>

#include "os/posix/text/CodePageNames.h"
#include "os/posix/text/ConversionBuffer.h"
#include "os/posix/text/Iconv.h"

namespace mox::platform::posix {

struct WideningRules {
    const CodePage& page;
    bool utf8;
    // Bytes that are no character fail the conversion.
    bool strict;
};

// Appends native UTF-16 units to output; false with the last error set when the conversion
// fails. Throws std::bad_alloc.
bool WidenText(IconvConverter& converter, const WideningRules& rules, std::string_view text,
               ConversionBuffer& output);

}  // namespace mox::platform::posix
