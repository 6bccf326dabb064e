#include "receipt/LineWrapping.h"

namespace mox::receipt {
namespace {

// The first character from `at` that is not a space; basic_string_view's own takes a set of
// characters and is several times slower for char32_t.
std::size_t NextNonSpace(std::u32string_view text, std::size_t at) {
    while (at < text.size() && text[at] == U' ') ++at;
    return at == text.size() ? std::u32string_view::npos : at;
}

// Spaces before the first word indent the paragraph; spaces at a break and at its end go. A
// line is always a stretch of the paragraph: its words with the spaces between them.
void WrapParagraph(std::u32string_view paragraph, std::size_t columns,
                   std::vector<std::u32string_view>& lines) {
    std::size_t lineStart = 0;
    std::size_t lineEnd = 0;
    bool broken = false;
    std::size_t at = 0;
    while (true) {
        const std::size_t wordStart = NextNonSpace(paragraph, at);
        if (wordStart == std::u32string_view::npos) break;
        std::size_t wordEnd = paragraph.find(U' ', wordStart);
        if (wordEnd == std::u32string_view::npos) wordEnd = paragraph.size();
        at = wordEnd;
        const bool empty = lineEnd == lineStart;
        if (empty && broken) lineStart = wordStart;
        if (wordEnd - lineStart <= columns) {
            lineEnd = wordEnd;
            continue;
        }
        if (!empty) lines.push_back(paragraph.substr(lineStart, lineEnd - lineStart));
        broken = true;
        lineStart = wordStart;
        while (wordEnd - lineStart > columns) {
            lines.push_back(paragraph.substr(lineStart, columns));
            lineStart += columns;
        }
        lineEnd = wordEnd;
    }
    lines.push_back(paragraph.substr(lineStart, lineEnd - lineStart));
}

}  // namespace

std::vector<std::u32string_view> WrapWords(std::u32string_view text, std::uint32_t columns) {
    std::vector<std::u32string_view> lines;
    const std::size_t width = columns == 0 ? 1 : columns;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(U'\n', start);
        const std::size_t length = end == std::u32string_view::npos ? end : end - start;
        WrapParagraph(text.substr(start, length), width, lines);
        if (end == std::u32string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

std::u32string_view WithoutReturns(std::u32string_view text, std::u32string& storage) {
    if (text.find(U'\r') == std::u32string_view::npos) return text;
    storage = text;
    std::erase(storage, U'\r');
    return storage;
}

}  // namespace mox::receipt
