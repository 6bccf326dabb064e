#include "moxprint/ReceiptPresenter.h"

namespace mox::print {
namespace {

constexpr const char* Plain = "\x1b[0m";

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

}  // namespace

std::string PaperLine(const escpos::ReceiptLine& line, int columns, bool styled) {
    std::string text = "|";
    int used = 0;
    std::string current = Plain;
    for (const escpos::Cell& cell : line.cells) {
        if (styled) {
            const std::string wanted = Sequence(cell.style, line.kind);
            if (wanted != current) text += current = wanted;
        }
        text += cell.glyph;
        // Underline and reverse run under a wide character's padding too.
        text.append(cell.width - 1, ' ');
        used += cell.width;
    }
    if (styled && current != Plain) text += Plain;
    if (used < columns) text.append(columns - used, ' ');
    return text + "|";
}

std::string PaperTop(int columns) {
    return " " + std::string(columns, '_');
}

}  // namespace mox::print
