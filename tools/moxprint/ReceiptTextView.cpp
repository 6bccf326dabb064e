/*
 * Hands decoded commands to a renderer and prints the lines each one completes, so that between
 * calls only text the job has not yet printed is held back.
 */
#include "moxprint/ReceiptTextView.h"

#include "moxprint/ReceiptPresenter.h"

namespace mox::print {

ReceiptTextView::ReceiptTextView(std::FILE* out, int columns, escpos::CodeTableSet codeTables,
                                 int cutterDots, bool styled)
    : out_(out),
      columns_(columns),
      styled_(styled),
      renderer_(columns, escpos::KanjiEncoding::ShiftJis, std::move(codeTables)) {
    renderer_.SetCutterDistance(cutterDots);
    std::fprintf(out_, "%s\n", PaperTop(columns_).c_str());
}

void ReceiptTextView::Apply(const escpos::Command& command) {
    renderer_.Apply(command);
    ShowLines();
}

void ReceiptTextView::Finish() {
    // Has to come after the last Apply: it makes the renderer give up a line still unprinted,
    // which ShowLines then writes.
    renderer_.Finish();
    ShowLines();
}

void ReceiptTextView::ShowLines() {
    for (const escpos::ReceiptLine& line : renderer_.TakeLines())
        std::fprintf(out_, "%s\n", PaperLine(line, columns_, styled_).c_str());
}

}  // namespace mox::print
