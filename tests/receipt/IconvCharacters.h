#pragma once
// The character glibc's converter reads one byte of a code page as: the yardstick the builder's
// tables are held to.

#include <iconv.h>

#include <optional>

namespace mox::receipt::test {

// Nothing when glibc has no such page (see IconvKnows) or the byte means no character there.
inline std::optional<char32_t> IconvCharacterOf(const char* page, unsigned char byte) {
    iconv_t converter = iconv_open("UTF-32LE", page);
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[8] = {};
    char* inAt = in;
    char* outAt = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    std::size_t converted = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
    // Pages that compose letters with accents hold a letter back until the input ends.
    if (converted != static_cast<std::size_t>(-1)) {
        converted = iconv(converter, nullptr, nullptr, &outAt, &outLeft);
    }
    iconv_close(converter);
    if (converted == static_cast<std::size_t>(-1) || outLeft != sizeof out - 4) {
        return std::nullopt;
    }
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

inline bool IconvKnows(const char* page) {
    iconv_t converter = iconv_open("UTF-32LE", page);
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(converter);
    return true;
}

}  // namespace mox::receipt::test
