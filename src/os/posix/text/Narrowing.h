#pragma once
// UTF-16 to a code page in runs: iconv converts each run of units that follow glibc's rules in
// one call, and only the units where Windows' rules differ go one by one.

#include <cstddef>

#include "os/posix/text/CodePageNames.h"
#include "os/posix/text/ConversionBuffer.h"
#include "os/posix/text/Iconv.h"

namespace mox::platform::posix {

struct NarrowingRules {
    const CodePage& page;
    bool utf8;
    // WC_ERR_INVALID_CHARS in UTF-8: an unpaired surrogate fails the conversion.
    bool strict;
    char substitute;
};

// Appends the bytes of units of text to output; false with the last error set when the
// conversion fails. usedDefault is set once a substitute is written. Throws std::bad_alloc.
bool NarrowText(IconvConverter& converter, const NarrowingRules& rules, const char16_t* text,
                std::size_t units, ConversionBuffer& output, bool& usedDefault);

}  // namespace mox::platform::posix
