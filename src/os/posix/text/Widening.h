#pragma once
// A code page to UTF-16 through iconv, repairing where iconv stops as Windows does: U+FFFD for
// bytes that are no character, or failure when the conversion must be exact.

#include <string_view>

#include "os/posix/text/ConversionBuffer.h"
#include "os/posix/text/Iconv.h"

namespace mox::platform::posix {

struct WideningRules {
    bool utf8;
    // Bytes that are no character fail the conversion.
    bool strict;
};

// Appends native UTF-16 units to output; false with the last error set when the conversion
// fails. Throws std::bad_alloc.
bool WidenText(IconvConverter& converter, const WideningRules& rules, std::string_view text,
               ConversionBuffer& output);

}  // namespace mox::platform::posix
