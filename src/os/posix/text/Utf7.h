#pragma once
// UTF-7 (code page 65000) as Windows writes and reads it; glibc's UTF-7 chooses other direct
// characters and refuses bytes that Windows takes.

#include <cstddef>

#include "os/posix/text/ConversionBuffer.h"

namespace mox::platform::posix {

// Every unit converts, unpaired surrogates too. Throws std::bad_alloc.
void EncodeUtf7(const char16_t* text, std::size_t units, ConversionBuffer& output);
// Appends native UTF-16 units. Never fails: bytes outside the form stand for themselves, and
// bits of a base64 run that make no whole unit are dropped. Throws std::bad_alloc.
void DecodeUtf7(const char* text, std::size_t size, ConversionBuffer& output);

}  // namespace mox::platform::posix
