#include "receipt/LineWrapping.h"

namespace mox::receipt {
namespace {

// The first character from `at` that is not a space; basic_string_view's own takes a set of
// characters and is several times slower for char32_t.
std::size_t NextNonSpace(std::u32string_view text, std::size_t at) {
    while (at < text.size() && text[at] == U' ') ++at;
    return at == text.size() ? std::u32string_view::npos : at;
}

// Columns by index: the plain case, where a character is a column.
struct OneColumnEach {
    std::size_t Between(std::size_t from, std::size_t to) const { return to - from; }
    // Where the longest stretch from `from` that fits in columns ends.
    std::size_t FitFrom(std::size_t from, std::size_t columns) const { return from + columns; }
};

// Columns by index where some characters take two.
class CountedColumns {
  public:
    CountedColumns(std::u32string_view paragraph, const WideCharacters& wide)
        : before_(paragraph.size() + 1, 0) {
        for (std::size_t i = 0; i < paragraph.size(); ++i)
            before_[i + 1] = before_[i] + (wide(paragraph[i]) ? 2 : 1);
    }
    std::size_t Between(std::size_t from, std::size_t to) const {
        return before_[to] - before_[from];
    }
    // At least one character, so that a wide one in a line of one column still moves on.
    std::size_t FitFrom(std::size_t from, std::size_t columns) const {
        std::size_t to = from + 1;
        while (to + 1 < before_.size() && Between(from, to + 1) <= columns) ++to;
        return to;
    }

  private:
    std::vector<std::size_t> before_;
};

// Spaces before the first word indent the paragraph; spaces at a break and at its end go. A
// line is always a stretch of the paragraph: its words with the spaces between them.
template <typename Columns>
void WrapParagraph(std::u32string_view paragraph, std::size_t columns, const Columns& measure,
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
        if (measure.Between(lineStart, wordEnd) <= columns) {
            lineEnd = wordEnd;
            continue;
        }
        if (!empty) lines.push_back(paragraph.substr(lineStart, lineEnd - lineStart));
        broken = true;
        lineStart = wordStart;
        while (measure.Between(lineStart, wordEnd) > columns) {
            const std::size_t pieceEnd = measure.FitFrom(lineStart, columns);
            // A last character wider than the line is a line of its own.
            if (pieceEnd >= wordEnd) break;
            lines.push_back(paragraph.substr(lineStart, pieceEnd - lineStart));
            lineStart = pieceEnd;
        }
        lineEnd = wordEnd;
    }
    lines.push_back(paragraph.substr(lineStart, lineEnd - lineStart));
}

}  // namespace

std::size_t ColumnsOf(std::u32string_view text, const WideCharacters& wide) {
    if (!wide) return text.size();
    std::size_t columns = 0;
    for (const char32_t c : text) columns += wide(c) ? 2 : 1;
    return columns;
}

std::vector<std::u32string_view> WrapWords(std::u32string_view text, std::uint32_t columns,
                                           const WideCharacters& wide) {
    std::vector<std::u32string_view> lines;
    const std::size_t width = columns == 0 ? 1 : columns;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(U'\n', start);
        const std::size_t length = end == std::u32string_view::npos ? end : end - start;
        const std::u32string_view paragraph = text.substr(start, length);
        if (wide)
            WrapParagraph(paragraph, width, CountedColumns(paragraph, wide), lines);
        else
            WrapParagraph(paragraph, width, OneColumnEach{}, lines);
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
