/*
 * Fills a table with the UTF-8 text of the bytes 0x80 to 0xFF in a Windows code page, converting
 * each by way of UTF-16. An entry is left empty if its byte alone converts to nothing or to a
 * control.
 */
#include "platform/CodePageGlyphs.h"

#include <windows.h>

namespace mox::tools {

bool HighHalfGlyphs(unsigned codePage, std::array<std::string, 128>& glyphs) {
    if (!IsValidCodePage(codePage)) return false;
    for (unsigned i = 0; i < glyphs.size(); ++i) {
        const char byte = static_cast<char>(0x80 + i);
        wchar_t wide[2];
        // The flag makes an invalid byte fail instead of turning into a replacement. In code page
        // 1252, byte 0x80 gives U+20AC, stored in glyphs[0].
        const int units = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &byte, 1, wide, 2);
        glyphs[i].clear();
        // U+0080 to U+009F are controls, not characters a receipt shows.
        if (units <= 0 || (units == 1 && wide[0] < 0xA0)) continue;
        char utf8[8];
        const int size =
            WideCharToMultiByte(CP_UTF8, 0, wide, units, utf8, sizeof utf8, nullptr, nullptr);
        if (size > 0) glyphs[i].assign(utf8, size);
    }
    return true;
}

}  // namespace mox::tools
