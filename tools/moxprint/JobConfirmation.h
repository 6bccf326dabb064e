#pragma once
// Whether a job that has been sent was printed, as the printer tells (ConfirmPrinted).

#include <chrono>

#include "moxprint/PrinterPort.h"
#include "moxprint/TroubleWait.h"

namespace mox::print {

// Returns once the printer says everything was printed; otherwise throws JobOutcome with what
// it said (not printed and why, no answer, the connection lost, no process ID). With `wait`, a
// trouble a person can fix is waited out and the printer asked again.
void ConfirmJob(PrinterPort& port, std::chrono::milliseconds timeout, TroubleWait* wait);

}  // namespace mox::print
