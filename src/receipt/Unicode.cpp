#include "receipt/Unicode.h"

namespace mox::receipt {
namespace {

constexpr char32_t MaxCodePoint = 0x10FFFF;

bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

}  // namespace

std::optional<std::u32string> DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t c = 0;
        char32_t smallest = 0;
        if (lead < 0x80) {
            length = 1;
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            c = lead & 0x1F;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            c = lead & 0x0F;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            c = lead & 0x07;
            smallest = 0x10000;
        } else {
            return std::nullopt;
        }
        if (text.size() - i < length) return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        if (c < smallest || c > MaxCodePoint || IsSurrogate(c)) return std::nullopt;
        out.push_back(c);
        i += length;
    }
    return out;
}

std::optional<std::u32string> DecodeUtf16(std::u16string_view text) {
    std::u32string out;
    if (!DecodeUtf16Into(text, out)) return std::nullopt;
    return out;
}

bool DecodeUtf16Into(std::u16string_view text, std::u32string& out) {
    // Written in place rather than pushed: the text calls take this for every character.
    out.resize(text.size());
    std::size_t length = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 == text.size()) return false;
            const char32_t low = text[i + 1];
            if (low < 0xDC00 || low > 0xDFFF) return false;
            out[length++] = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else {
            out[length++] = unit;
        }
    }
    out.resize(length);
    return true;
}

std::u16string_view WideTextView(const MoxWideChar* text) {
    std::size_t length = 0;
    while (text[length] != 0) ++length;
    return {reinterpret_cast<const char16_t*>(text), length};
}

}  // namespace mox::receipt
