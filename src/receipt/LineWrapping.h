#pragma once
// Breaking encoded text (one byte a column) into lines of at most a number of columns.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mox::receipt {

// Each line feed ends a line; the lines between are filled word by word and broken at spaces,
// and a word longer than a whole line is split. Spaces at a break are dropped. Always at least
// one line (an empty text is one empty line).
std::vector<std::string> WrapWords(std::string_view text, std::uint32_t columns);

}  // namespace mox::receipt
