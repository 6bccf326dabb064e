/*
 * Finds the characters of a UTF-32 text that a Windows code page cannot hold, by converting them
 * one at a time and noting the index of each that fails or needs the default character. An invalid
 * code page gives nullopt, while an empty list means that nothing is missing.
 */
#include "platform/CodePageText.h"

#include <windows.h>

namespace mox::tools {

std::optional<std::vector<std::size_t>> CharactersNotInCodePage(unsigned codePage,
                                                                std::u32string_view text) {
    if (!IsValidCodePage(codePage)) return std::nullopt;
    std::vector<std::size_t> missing;
    // UTF-8 shows every character, and takes no default-character check.
    if (codePage == CP_UTF8) return missing;
    for (std::size_t i = 0; i < text.size(); ++i) {
        wchar_t wide[2];
        int units = 1;
        const char32_t c = text[i];
        if (c >= 0x10000) {
            // Makes a surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives 0xD83D and
            // 0xDE00.
            wide[0] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            wide[1] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            units = 2;
        } else {
            wide[0] = static_cast<wchar_t>(c);
        }
        char out[16];
        BOOL usedDefault = FALSE;
        // Without WC_NO_BEST_FIT_CHARS, Windows could put in a lookalike and leave usedDefault
        // false.
        const int size = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, units, out,
                                             sizeof out, nullptr, &usedDefault);
        if (size <= 0 || usedDefault) missing.push_back(i);
    }
    return missing;
}

}  // namespace mox::tools
