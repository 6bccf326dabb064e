#pragma once
// Text checked against the code page it is sent in, before the printer is opened.

#include <cstdint>
#include <string>

namespace mox::print {

// How a warning tells where a character stands: "at 14" in a text given on the command line, "at
// line 2, column 3" in a file of lines.
enum class Placing { InText, ByLine };

// Nothing when the code page shows every character of the text; otherwise the warning, such as
// "2 characters not in code page 437: '€' at 14, '中' at 20" (positions from 1, in characters).
// Throws UsageError when this system does not know the code page.
std::string CharactersNotShown(const std::u32string& text, std::uint32_t codePage,
                               Placing placing = Placing::InText);

// The `count` characters the receipt builder printed as '?': the control characters other than
// line ends, and where those are fewer, the characters the code page lacks; such as
// "1 character printed as '?': U+0009 (tab) at line 2, column 3".
std::string CharactersReplaced(const std::u32string& text, std::uint32_t codePage,
                               std::size_t count, Placing placing);

// Throws UsageError when this system does not know the code page.
void CheckCodePageKnown(std::uint32_t codePage);

}  // namespace mox::print
