#pragma once
// Text checked against the code page it is sent in, before the printer is opened.

#include <cstdint>
#include <string>

namespace mox::print {

// Nothing when the code page shows every character of the text; otherwise the warning, such as
// "2 characters not in code page 437: '€' at 14, '中' at 20" (positions from 1, in characters).
// Throws UsageError when this system does not know the code page.
std::string CharactersNotShown(const std::u32string& text, std::uint32_t codePage);

// Throws UsageError when this system does not know the code page.
void CheckCodePageKnown(std::uint32_t codePage);

}  // namespace mox::print
