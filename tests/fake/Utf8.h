#pragma once
// UTF-8 and UTF-16, both ways: how the fake reads names and converts "code pages".

#include <string>
#include <string_view>

namespace mox::fake {

// Malformed bytes and unpaired surrogates become U+FFFD, as the Windows converters do without
// their strict flag.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace mox::fake
