#pragma once
// The items of one print job, in command-line order, each read, checked and encoded before the
// printer is opened, then sent through one open port.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "moxprint/CommandLine.h"
#include "moxprint/PrinterPort.h"

namespace mox::print {

class PrintJob {
  public:
    // Throws UsageError for anything wrong with an item or a setting; a text with characters
    // its code page cannot show is reported on standard error, or with --strict refused with
    // PrinterFailure.
    explicit PrintJob(const Options& options);

    void SendTo(PrinterPort& port) const;
    // What was sent: "image 384 x 120 dots, 5 characters of text in code page 437, partial cut".
    std::string Summary() const;

  private:
    struct Item {
        std::string description;
        std::function<void(PrinterPort&)> send;
    };
    std::vector<Item> items_;
};

}  // namespace mox::print
