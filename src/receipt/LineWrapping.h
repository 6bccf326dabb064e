#pragma once
// Breaking text into lines of at most a number of columns: one a character, or two for the
// characters that print double-width.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mox::receipt {

// Whether a character takes two columns; an empty one gives every character one.
using WideCharacters = std::function<bool(char32_t)>;

// The columns the text takes.
std::size_t ColumnsOf(std::u32string_view text, const WideCharacters& wide);

// Each line feed ends a line; the lines between are filled word by word and broken at spaces,
// and a word longer than a whole line is split. Spaces at a break are dropped. Always at least
// one line (an empty text is one empty line). The lines are views into the text.
std::vector<std::u32string_view> WrapWords(std::u32string_view text, std::uint32_t columns,
                                           const WideCharacters& wide = {});

// The text without carriage returns: the text itself when it has none, else storage's copy.
std::u32string_view WithoutReturns(std::u32string_view text, std::u32string& storage);

}  // namespace mox::receipt
