#pragma once
// Waiting out what a person can fix (paper out, cover open, offline, a cutter error) on a job
// under way: says once what the printer reports and what to do, keeps the connection and goes on
// when the printer can print again, up to the wait given. An unrecoverable error ends the job.

#include <chrono>
#include <string>

#include "MoxPrinterDll.h"
#include "moxprint/Failures.h"
#include "moxprint/PrinterPort.h"

namespace mox::print {

class TroubleWait final : public StallWatcher {
  public:
    TroubleWait(PrinterPort& port, std::chrono::seconds wait) : port_(port), wait_(wait) {}

    // Asks the printer's status where the stream allows; throws JobOutcome when the printer
    // reports an unrecoverable error, or a trouble outlasts the wait.
    bool Stalled(bool atBoundary, std::chrono::milliseconds stalledFor) override;
    void Resumed() override;

    // The printer reported `status` as why it does not print: true once it can print again,
    // false when the wait ran out first. Throws JobOutcome for an unrecoverable error or a lost
    // connection.
    bool WaitOut(MoxPrinterStatus status);

  private:
    // Says it once for as long as it stays the same.
    void Say(const std::string& words);
    std::string Waiting(const std::string& what, const std::string& remedy) const;

    PrinterPort& port_;
    std::chrono::seconds wait_;
    std::string said_;
};

// QueryPrinterStatus on the port.
std::int32_t QueryStatus(PrinterPort& port, std::chrono::milliseconds timeout,
                         MoxPrinterStatus& status);
// The JobOutcome of an unrecoverable error, or of the troubles the job ended with.
JobOutcome NotPrinted(std::uint32_t conditions, const std::string& after = {});

}  // namespace mox::print
