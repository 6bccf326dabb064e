#pragma once
// UTF-7 (code page 65000) as Windows writes and reads it; glibc's UTF-7 chooses other direct
// characters and refuses bytes that Windows takes.

#include <string_view>

#include "os/posix/text/ConversionBuffer.h"

namespace mox::platform::posix {

// Every unit converts, unpaired surrogates too. Throws std::bad_alloc.
void EncodeUtf7(std::u16string_view text, ConversionBuffer& output);
// Appends native UTF-16 units. Never fails: bytes outside the form stand for themselves, and
// bits of a base64 run that make no whole unit are dropped. Throws std::bad_alloc.
void DecodeUtf7(std::string_view text, ConversionBuffer& output);

}  // namespace mox::platform::posix
