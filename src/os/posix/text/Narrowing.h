#pragma once
// UTF-16 to a code page in runs: iconv converts each run of units that follow glibc's rules in
// one call, and only the units where Windows' rules differ go one by one.

#include <string_view>

#include "os/posix/text/CodePageNames.h"
#include "os/posix/text/ConversionBuffer.h"
#include "os/posix/text/Iconv.h"

namespace mox::platform::posix {

// For pages other than UTF-8 and UTF-7, which are converted by hand.
struct NarrowingRules {
    const CodePage& page;
    // A character the page lacks fails the conversion instead of becoming the default character.
    bool strict;
};

// Appends the bytes of text to output; false with the last error set when the conversion fails.
// Throws std::bad_alloc.
bool NarrowText(IconvConverter& converter, const NarrowingRules& rules, std::u16string_view text,
                ConversionBuffer& output);

}  // namespace mox::platform::posix
