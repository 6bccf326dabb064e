#pragma once
// UTF-8 text, as typed or read from a file, to the UTF-16 text that SendStringW takes, and to
// characters for checking and messages.

#include <optional>
#include <string>
#include <string_view>

namespace mox::print {

// Nothing when the bytes are not valid UTF-8.
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);
std::optional<std::u32string> Utf8ToCodePoints(std::string_view utf8);

std::string CodePointToUtf8(char32_t code);

}  // namespace mox::print
