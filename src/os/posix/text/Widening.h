#pragma once
// A code page to UTF-16 through iconv, repairing where iconv stops as Windows does with flags 0:
// U+FFFD for bytes that are no character, or failure under MB_ERR_INVALID_CHARS.

#include <cstddef>

#include "os/posix/text/ConversionBuffer.h"
#include "os/posix/text/Iconv.h"

namespace mox::platform::posix {

struct WideningRules {
    bool utf8;
    // MB_ERR_INVALID_CHARS: bytes that are no character fail the conversion.
    bool strict;
};

// Appends native UTF-16 units to output; false with the last error set when the conversion
// fails. Throws std::bad_alloc.
bool WidenText(IconvConverter& converter, const WideningRules& rules, const char* text,
               std::size_t size, ConversionBuffer& output);

}  // namespace mox::platform::posix
