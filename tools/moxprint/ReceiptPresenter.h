#pragma once
// A receipt as terminal text: each line between the paper's edges, in the printer's styles as
// colour sequences on a terminal that shows them, or as plain-text marks.

#include <string>
#include <vector>

#include "escpos/Receipt.h"

namespace mox::print {

enum class StyleShown {
    None,
    Colours,
    // **bold**, _underline_ and ==reverse==, for pipes and files.
    Marks,
};

// Colours where standard output is a terminal that shows them (not TERM=dumb, no NO_COLOR);
// elsewhere marks when `marks`, else none.
StyleShown ChooseStyles(bool marks);

// "|" + the line, padded to `columns` + "|".
std::string PaperLine(const escpos::ReceiptLine& line, int columns, StyleShown shown);
inline std::string PaperLine(const escpos::ReceiptLine& line, int columns, bool styled) {
    return PaperLine(line, columns, styled ? StyleShown::Colours : StyleShown::None);
}
// The top edge of the paper, over the lines.
std::string PaperTop(int columns);
// A dashed line across the paper with `text` in it, where the printer stopped or went on; as
// many lines as a long text needs.
std::vector<std::string> PaperBreak(const std::string& text, int columns);

}  // namespace mox::print
