#pragma once
// Waiting out what a person can fix (paper out, cover open, offline, a cutter error) on a job
// under way: says once what the printer reports and what to do, keeps the connection and goes on
// when the printer can print again, up to the wait given. An unrecoverable error ends the job.

#include <chrono>
#include <optional>
#include <string>

#include "MoxPrinterDll.h"
#include "moxprint/Failures.h"
#include "moxprint/PrinterPort.h"
#include "moxprint/TroubleReport.h"

namespace mox::print {

class TroubleWait final : public StallWatcher {
  public:
    TroubleWait(PrinterPort& port, std::chrono::seconds wait,
                TroubleReport& report = TerminalTroubleReport())
        : port_(port), wait_(wait), report_(report) {}

    // Asks the printer's status where the stream allows; throws JobOutcome when the printer
    // reports an unrecoverable error, or a trouble outlasts the wait.
    bool Stalled(bool atBoundary, std::chrono::milliseconds stalledFor) override;
    void Resumed() override;

    // The printer reported `status` as why it does not print: true once it can print again,
    // false when the wait ran out first. Throws JobOutcome for an unrecoverable error or a lost
    // connection.
    bool WaitOut(MoxPrinterStatus status);
    // Drops the answers to status requests the printer took only after they had been given up
    // on, so that they answer no later request.
    void DropLateAnswers();

  private:
    // Says it once for as long as it stays the same.
    void Say(std::optional<std::uint32_t> conditions, const std::string& words);
    std::string Waiting(const std::string& what, const std::string& remedy) const;

    PrinterPort& port_;
    std::chrono::seconds wait_;
    TroubleReport& report_;
    std::string said_;
    // Since when the printer has been seen in trouble, or not answering, in this stall.
    std::optional<std::chrono::steady_clock::time_point> troubleSeen_;
    // A request of this stall is unanswered: another would only pile up behind it.
    bool unanswered_ = false;
    bool answersMayBeLate_ = false;
};

// QueryPrinterStatus on the port.
std::int32_t QueryStatus(PrinterPort& port, std::chrono::milliseconds timeout,
                         MoxPrinterStatus& status);
// Every condition, asked anew (a confirmation returns at the first reason it hears); `known`
// when the printer does not answer.
MoxPrinterStatus FullStatus(PrinterPort& port, const MoxPrinterStatus& known);
// The JobOutcome of an unrecoverable error, or of the troubles the job ended with.
JobOutcome NotPrinted(std::uint32_t conditions, const std::string& after = {});

}  // namespace mox::print
