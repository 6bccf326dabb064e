#pragma once
// Shows the virtual printer's jobs on standard output as they print.

#include <mutex>

#include "moxprint/VirtualPrinter.h"

namespace mox::print {

class TerminalReceipt final : public ReceiptSink {
  public:
    explicit TerminalReceipt(int columns);

    void JobStarted(int job, const std::string& source) override;
    void Printed(int job, const std::vector<escpos::ReceiptLine>& lines) override;
    void JobEnded(int job, const JobSummary& summary) override;

  private:
    int columns_;
    bool styled_;
    std::mutex mutex_;
};

// "1 byte", "2 bytes": a count with its noun.
std::string Counted(std::uint64_t count, const std::string& noun);

}  // namespace mox::print
