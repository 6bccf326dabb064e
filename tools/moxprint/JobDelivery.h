#pragma once
// A built job sent to an open port and, when asked, confirmed as printed: the one way print and
// the bridge both deliver a job.

#include <chrono>
#include <functional>

#include "moxprint/PrinterPort.h"
#include "moxprint/ReceiptJob.h"

namespace mox::print {

struct Delivery {
    bool confirm = false;
    // How long a trouble a person can fix is waited out; 0 ends the job at once.
    std::chrono::seconds wait{0};
    std::chrono::milliseconds confirmTimeout{10000};
};

// Throws JobOutcome for a job that did not end as printed (or, without confirm, sent), and
// PrinterFailure for a write that failed. `sent` is told once every byte is written.
void DeliverJob(PrinterPort& port, const BuiltJob& job, const Delivery& delivery,
                const std::function<void()>& sent = {});

}  // namespace mox::print
