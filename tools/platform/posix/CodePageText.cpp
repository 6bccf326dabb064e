/*
 * Converts each character by itself from UTF-32 to the code page and collects the indexes of those
 * iconv refuses. An empty text gives an empty list, which is not the same as the nullopt of an
 * unknown code page.
 */
#include "platform/CodePageText.h"

#include <iconv.h>

#include "platform/posix/IconvNames.h"

namespace mox::tools {

std::optional<std::vector<std::size_t>> CharactersNotInCodePage(unsigned codePage,
                                                                std::u32string_view text) {
    const iconv_t converter = iconv_open(IconvName(codePage).c_str(), "UTF-32LE");
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::vector<std::size_t> missing;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        // Laid out by hand to match "UTF-32LE" whatever the host's byte order: U+20AC becomes AC
        // 20 00 00.
        unsigned char littleEndian[4] = {
            static_cast<unsigned char>(unit), static_cast<unsigned char>(unit >> 8),
            static_cast<unsigned char>(unit >> 16), static_cast<unsigned char>(unit >> 24)};
        char* in = reinterpret_cast<char*>(littleEndian);
        size_t inLeft = sizeof littleEndian;
        char out[16];
        char* outPos = out;
        size_t outLeft = sizeof out;
        // Clears what a refused character may have left behind in the descriptor.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        if (iconv(converter, &in, &inLeft, &outPos, &outLeft) == static_cast<size_t>(-1))
            missing.push_back(i);
    }
    iconv_close(converter);
    return missing;
}

}  // namespace mox::tools
