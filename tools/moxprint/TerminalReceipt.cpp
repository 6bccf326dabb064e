#include "moxprint/TerminalReceipt.h"

#include <cstdio>

namespace mox::print {

std::string Counted(std::uint64_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

TerminalReceipt::TerminalReceipt(int columns, StyleShown shown)
    : columns_(columns), shown_(shown) {}

void TerminalReceipt::JobStarted(int job, const std::string& source) {
    const std::lock_guard lock(mutex_);
    unprinted_[job] = source;
}

void TerminalReceipt::Printed(int job, const std::vector<escpos::ReceiptLine>& lines) {
    if (lines.empty()) return;
    std::vector<std::string> shown;
    shown.reserve(lines.size());
    for (const escpos::ReceiptLine& line : lines)
        shown.push_back(PaperLine(line, columns_, shown_));
    Show(job, shown);
}

void TerminalReceipt::Stopped(int job, const std::string& why) {
    Show(job, PaperBreak("stopped: " + why, columns_));
}

void TerminalReceipt::WentOn(int job) {
    Show(job, PaperBreak("went on", columns_));
}

void TerminalReceipt::Show(int job, const std::vector<std::string>& lines) {
    const std::lock_guard lock(mutex_);
    if (const auto first = unprinted_.find(job); first != unprinted_.end()) {
        std::printf("== job %d from %s ==\n%s\n", job, first->second.c_str(),
                    PaperTop(columns_).c_str());
        unprinted_.erase(first);
    }
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void TerminalReceipt::JobEnded(int job, const JobSummary& summary) {
    const std::lock_guard lock(mutex_);
    const std::string counts =
        Counted(summary.bytes, "byte") + ", " + Counted(summary.statusReplies, "status request") +
        " answered" + (summary.answersRefused ? "; closed, as the client took no answers" : "") +
        (summary.stalled ? "; closed, as the client left its job unfinished (--stall-timeout)"
                         : "");
    if (const auto unprinted = unprinted_.find(job); unprinted != unprinted_.end()) {
        std::printf("== job %d from %s printed nothing: %s ==\n", job, unprinted->second.c_str(),
                    counts.c_str());
        unprinted_.erase(unprinted);
    } else {
        std::printf("== end of job %d: %s ==\n", job, counts.c_str());
    }
    if (!summary.picture.empty())
        std::printf("== job %d %s %s ==\n", job,
                    summary.pictureWritten ? "drawn in" : "not drawn:", summary.picture.c_str());
    std::fflush(stdout);
}

}  // namespace mox::print
