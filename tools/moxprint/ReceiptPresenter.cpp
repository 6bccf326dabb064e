#include "moxprint/ReceiptPresenter.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/Terminal.h"

namespace mox::print {
namespace {

constexpr const char* Plain = "\x1b[0m";

struct Mark {
    std::uint8_t style;
    const char* text;
};
// Opened in this order, closed in the reverse.
constexpr Mark Marks[] = {
    {escpos::Bold, "**"}, {escpos::Underlined, "_"}, {escpos::Reversed, "=="}};

// The colour sequence for a cell's style; cuts, boxes and notes are dimmed as not printed text.
std::string Sequence(std::uint8_t style, escpos::LineKind kind) {
    std::string codes;
    if ((style & escpos::Bold) != 0) codes += ";1";
    if ((style & escpos::Underlined) != 0) codes += ";4";
    if ((style & escpos::Reversed) != 0) codes += ";7";
    if ((style & escpos::Marker) != 0) codes += ";2;36";
    if (kind == escpos::LineKind::Cut || kind == escpos::LineKind::Note) codes += ";2";
    return "\x1b[0" + codes + "m";
}

// The marks that take the text from style `from` to style `to`.
std::string MarksBetween(std::uint8_t from, std::uint8_t to) {
    std::string text;
    for (auto mark = std::rbegin(Marks); mark != std::rend(Marks); ++mark)
        if ((from & mark->style) != 0) text += mark->text;
    for (const Mark& mark : Marks)
        if ((to & mark.style) != 0) text += mark.text;
    return text;
}

std::uint8_t MarkedStyle(const escpos::Cell& cell) {
    return (cell.style & escpos::Marker) != 0 ? 0 : cell.style;
}

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

StyleShown ChooseStyles(bool marks) {
    const char* term = std::getenv("TERM");
    const bool colours = tools::StandardOutputIsTerminal() && !Set("NO_COLOR") &&
                         !(term != nullptr && std::string_view(term) == "dumb");
    if (colours) return StyleShown::Colours;
    return marks ? StyleShown::Marks : StyleShown::None;
}

std::string PaperLine(const escpos::ReceiptLine& line, int columns, StyleShown shown) {
    std::string text = "|";
    int used = 0;
    std::string current = Plain;
    std::uint8_t marked = 0;
    for (const escpos::Cell& cell : line.cells) {
        if (shown == StyleShown::Colours) {
            const std::string wanted = Sequence(cell.style, line.kind);
            if (wanted != current) text += current = wanted;
        } else if (shown == StyleShown::Marks && MarkedStyle(cell) != marked) {
            // Only the changed marks: a run in bold that gains underline stays one bold run.
            const std::uint8_t wanted = MarkedStyle(cell);
            text += MarksBetween(marked & ~wanted, wanted & ~marked);
            marked = wanted;
        }
        text += cell.glyph;
        // Underline and reverse run under a wide character's padding too.
        text.append(cell.width - cell.glyphColumns, ' ');
        used += cell.width;
    }
    if (shown == StyleShown::Colours && current != Plain) text += Plain;
    if (marked != 0) text += MarksBetween(marked, 0);
    if (used < columns) text.append(columns - used, ' ');
    return text + "|";
}

std::string PaperTop(int columns) {
    return " " + std::string(columns, '_');
}

std::vector<std::string> PaperBreak(const std::string& text, int columns) {
    constexpr std::size_t Frame = 5;  // "- - " before the text, a blank after it
    const auto width = static_cast<std::size_t>(columns);
    std::vector<std::string> lines;
    for (const std::string& row : escpos::WrapAtBlanks(text, std::max(Frame + 1, width) - Frame)) {
        std::string line = "- - " + row + " ";
        while (line.size() < width) line += line.back() == ' ' ? '-' : ' ';
        lines.push_back("|" + line.substr(0, width) + "|");
    }
    return lines;
}

}  // namespace mox::print
