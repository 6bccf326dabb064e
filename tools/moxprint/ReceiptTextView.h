#pragma once
// render's receipt as text: the paper's top, then each line as soon as the job prints it, so
// that a job of any length is shown in the memory of a line.

#include <cstdio>

#include "escpos/CodeTables.h"
#include "escpos/Command.h"
#include "escpos/ReceiptRenderer.h"

namespace mox::print {

class ReceiptTextView {
  public:
    // Shows the paper's top on `out` at once.
    ReceiptTextView(std::FILE* out, int columns, escpos::CodeTableSet codeTables, int cutterDots,
                    bool styled);

    void Apply(const escpos::Command& command);
    // The end of the job: what still waits in the line buffer.
    void Finish();

  private:
    void ShowLines();

    std::FILE* out_;
    int columns_;
    bool styled_;
    escpos::ReceiptRenderer renderer_;
};

}  // namespace mox::print
