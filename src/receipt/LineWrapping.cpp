#include "receipt/LineWrapping.h"

namespace mox::receipt {
namespace {

// Spaces before the first word indent the paragraph; spaces at a break and at its end go.
void WrapParagraph(std::string_view paragraph, std::size_t columns,
                   std::vector<std::string>& lines) {
    std::string line;
    bool broken = false;
    std::size_t at = 0;
    while (true) {
        const std::size_t wordStart = paragraph.find_first_not_of(' ', at);
        if (wordStart == std::string_view::npos) break;
        std::size_t wordEnd = paragraph.find(' ', wordStart);
        if (wordEnd == std::string_view::npos) wordEnd = paragraph.size();
        std::string_view word = paragraph.substr(wordStart, wordEnd - wordStart);
        const std::size_t gap = line.empty() && broken ? 0 : wordStart - at;
        at = wordEnd;
        if (line.size() + gap + word.size() <= columns) {
            line.append(gap, ' ');
            line.append(word);
            continue;
        }
        if (!line.empty()) lines.push_back(std::move(line));
        broken = true;
        while (word.size() > columns) {
            lines.emplace_back(word.substr(0, columns));
            word.remove_prefix(columns);
        }
        line.assign(word);
    }
    lines.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> WrapWords(std::string_view text, std::uint32_t columns) {
    std::vector<std::string> lines;
    const std::size_t width = columns == 0 ? 1 : columns;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        const std::size_t length = end == std::string_view::npos ? end : end - start;
        WrapParagraph(text.substr(start, length), width, lines);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace mox::receipt
