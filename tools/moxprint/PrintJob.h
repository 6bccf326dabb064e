#pragma once
// A print job from the command line: its items in command-line order, or from the job file that
// --job names, built through MoxReceipt and checked before the printer is opened.

#include <optional>
#include <string>
#include <vector>

#include "moxprint/CommandLine.h"
#include "moxprint/PrinterPort.h"
#include "moxprint/ReceiptJob.h"

namespace mox::print {

// The job-wide settings among the options (--profile, --paper, --qr-size, ...).
JobSettings ReadJobSettings(const Options& options);

class PrintJob {
  public:
    // Throws UsageError for anything wrong with an item or a setting; a text with characters
    // its code page cannot show is reported on standard error, or with --strict refused with
    // PrinterFailure.
    explicit PrintJob(const Options& options);

    const BuiltJob& Built() const { return *built_; }
    std::vector<std::uint8_t> AllBytes() const { return built_->AllBytes(); }
    // What was sent: "image 384 x 120 dots, 2 lines of text, partial cut".
    const std::string& Summary() const { return built_->Summary(); }

  private:
    std::optional<BuiltJob> built_;
};

}  // namespace mox::print
