#pragma once
// A receipt as terminal text: each line between the paper's edges, in the printer's styles when
// the terminal shows colour sequences.

#include <string>

#include "escpos/Receipt.h"

namespace mox::print {

// "|" + the line, padded to `columns` + "|".
std::string PaperLine(const escpos::ReceiptLine& line, int columns, bool styled);
// The top edge of the paper, over the lines.
std::string PaperTop(int columns);

}  // namespace mox::print
