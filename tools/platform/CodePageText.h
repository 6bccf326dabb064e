#pragma once
// Which characters of a text a code page has no byte for.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace mox::tools {

// The positions (from 0, in characters) of the characters of `text` that the Windows code page
// cannot show; a character changed to a look-alike counts as not shown. Nothing when this
// system does not know the code page.
std::optional<std::vector<std::size_t>> CharactersNotInCodePage(unsigned codePage,
                                                                std::u32string_view text);

}  // namespace mox::tools
