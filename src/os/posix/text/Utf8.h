#pragma once
// UTF-16 to UTF-8 by hand: a fixed rule with nothing of the page to look up, and without the
// two steps glibc takes through UCS-4.

#include <string_view>

#include "os/posix/text/ConversionBuffer.h"

namespace mox::platform::posix {

// An unpaired surrogate becomes U+FFFD, as Windows writes it; with strict it fails the conversion
// instead, with the last error set. Throws std::bad_alloc.
bool EncodeUtf8(std::u16string_view text, bool strict, ConversionBuffer& output);

}  // namespace mox::platform::posix
