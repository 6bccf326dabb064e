#pragma once
// Shows the virtual printer's jobs on standard output as they print. A job that prints nothing,
// such as one of status requests only, is one line.

#include <map>
#include <mutex>

#include "moxprint/ReceiptPresenter.h"
#include "moxprint/VirtualPrinter.h"

namespace mox::print {

class TerminalReceipt final : public ReceiptSink {
  public:
    TerminalReceipt(int columns, StyleShown shown);

    void JobStarted(int job, const std::string& source) override;
    void Printed(int job, const std::vector<escpos::ReceiptLine>& lines) override;
    void JobEnded(int job, const JobSummary& summary) override;
    void Stopped(int job, const std::string& why) override;
    void WentOn(int job) override;

  private:
    // Under the job's heading, which goes first if the job has shown nothing yet.
    void Show(int job, const std::vector<std::string>& lines);

    int columns_;
    StyleShown shown_;
    std::mutex mutex_;
    // The source of each job that has printed nothing yet.
    std::map<int, std::string> unprinted_;
};

// "1 byte", "2 bytes": a count with its noun.
std::string Counted(std::uint64_t count, const std::string& noun);

}  // namespace mox::print
