#include "moxprint/TerminalReceipt.h"

#include <cstdio>

#include "moxprint/ReceiptPresenter.h"
#include "platform/Terminal.h"

namespace mox::print {

std::string Counted(std::uint64_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

TerminalReceipt::TerminalReceipt(int columns)
    : columns_(columns), styled_(tools::StandardOutputIsTerminal()) {}

void TerminalReceipt::JobStarted(int job, const std::string& source) {
    const std::lock_guard lock(mutex_);
    std::printf("== job %d from %s ==\n%s\n", job, source.c_str(), PaperTop(columns_).c_str());
    std::fflush(stdout);
}

void TerminalReceipt::Printed(int, const std::vector<escpos::ReceiptLine>& lines) {
    const std::lock_guard lock(mutex_);
    for (const escpos::ReceiptLine& line : lines)
        std::printf("%s\n", PaperLine(line, columns_, styled_).c_str());
    std::fflush(stdout);
}

void TerminalReceipt::JobEnded(int job, const JobSummary& summary) {
    const std::lock_guard lock(mutex_);
    std::printf("== end of job %d: %s, %s answered ==\n", job,
                Counted(summary.bytes, "byte").c_str(),
                Counted(summary.statusReplies, "status request").c_str());
    if (!summary.picture.empty())
        std::printf("== job %d %s %s ==\n", job,
                    summary.pictureWritten ? "drawn in" : "not drawn:", summary.picture.c_str());
    std::fflush(stdout);
}

}  // namespace mox::print
