#include "moxprint/JobConfirmation.h"

#include "MoxPrinterDll.h"
#include "moxprint/Failures.h"

namespace mox::print {

void ConfirmJob(PrinterPort& port, std::chrono::milliseconds timeout, TroubleWait* wait) {
    for (;;) {
        if (wait) wait->DropLateAnswers();
        MoxPrinterStatus status{};
        const std::int32_t result = port.Call([&](std::uint32_t handle) {
            return ConfirmPrinted(static_cast<std::int32_t>(port.Kind()), handle,
                                  static_cast<std::uint32_t>(timeout.count()), &status);
        });
        switch (result) {
            case MOX_CONFIRM_PRINTED:
                return;
            case MOX_CONFIRM_NOT_PRINTED: {
                // The confirmation tells the first reason it heard; the job's end needs them all.
                const MoxPrinterStatus full = FullStatus(port, status);
                if (wait && wait->WaitOut(full)) continue;
                throw NotPrinted(full.conditions);
            }
            case MOX_CONFIRM_UNKNOWN:
                throw JobOutcome(ExitNoAnswer, "unknown: the printer did not answer");
            case MOX_CONFIRM_CONNECTION_LOST:
                throw JobOutcome(ExitConnectionLost, "unknown: the connection was lost");
            case MOX_CONFIRM_NO_PROCESS_ID:
                throw JobOutcome(ExitNoConfirmation,
                                 "the printer does not confirm printing (it answers status but "
                                 "not the process ID)");
            default:
                throw CallFailure("ConfirmPrinted", result);
        }
    }
}

}  // namespace mox::print
