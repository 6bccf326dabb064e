#pragma once
// What the bytes of a single-byte code page look like, as UTF-8.

#include <array>
#include <string>

namespace mox::tools {

// glyphs[i] is the UTF-8 text of byte 0x80 + i in the Windows code page, empty where the code
// page has no character. False when this machine cannot convert from the code page.
bool HighHalfGlyphs(unsigned codePage, std::array<std::string, 128>& glyphs);

}  // namespace mox::tools
