#pragma once
// What the backend tells the spooler: its exit statuses, and the printer-state-reasons keywords
// of the conditions a printer reports.

#include <cstdint>
#include <string>
#include <vector>

namespace mox::cups {

// The spooler's backend exit statuses.
enum BackendStatus : int {
    BackendOk = 0,
    // The queue's error policy decides: retry the job, stop the queue, or give the job up.
    BackendFailed = 1,
    BackendAuthRequired = 2,
    BackendHold = 3,
    // The queue stops and keeps the job: nothing changes until a person acts.
    BackendStop = 4,
    BackendCancel = 5,
    BackendRetry = 6,
    BackendRetryCurrent = 7,
};

// A cancelled job is the spooler's doing, and it goes by its own state; to anyone else a job
// stopped half-way must not read as printed.
inline constexpr BackendStatus CancelledStatus = BackendFailed;

// The status a job ends with, from the moxprint exit status its end would have.
BackendStatus StatusForOutcome(int moxprintExit);

// The keywords of the conditions that stop printing: media-empty, cover-open, offline-report,
// other; none for a printer that can print.
std::vector<std::string> StateReasons(std::uint32_t conditions);

inline constexpr const char* ConnectingReason = "connecting-to-device";

}  // namespace mox::cups
