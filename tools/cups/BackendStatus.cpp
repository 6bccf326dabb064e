#include "cups/BackendStatus.h"

#include "MoxPrinterDll.h"
#include "moxprint/Failures.h"

namespace mox::cups {
namespace {

struct Reason {
    std::uint32_t bit;
    const char* keyword;
};

// A receipt printer's cutter and its self-clearing errors have no keyword of their own.
constexpr Reason Reasons[] = {
    {MOX_CONDITION_PAPER_OUT, "media-empty"},
    {MOX_CONDITION_COVER_OPEN, "cover-open"},
    {MOX_CONDITION_CUTTER_ERROR | MOX_CONDITION_RECOVERABLE_ERROR |
         MOX_CONDITION_UNRECOVERABLE_ERROR,
     "other"},
};

}  // namespace

BackendStatus StatusForOutcome(int moxprintExit) {
    switch (moxprintExit) {
        case print::ExitSuccess:
            return BackendOk;
        // Only a person can fix these: the job is kept and the queue stopped until then,
        // whatever its policy, since retrying cannot help.
        case print::ExitUnrecoverableError:
        case print::ExitUsageError:
            return BackendStop;
        // Not printed after the wait, not known whether printed, or not confirmed where
        // confirming was required: the queue's own error policy says whether to retry.
        default:
            return BackendFailed;
    }
}

std::vector<std::string> StateReasons(std::uint32_t conditions) {
    std::vector<std::string> keywords;
    for (const Reason& reason : Reasons)
        if ((conditions & reason.bit) != 0) keywords.emplace_back(reason.keyword);
    const bool explained = !keywords.empty() || (conditions & MOX_CONDITION_ERROR) != 0;
    if (!explained && (conditions & MOX_CONDITION_ONLINE) == 0)
        keywords.emplace_back("offline-report");
    if (keywords.empty() && (conditions & MOX_CONDITION_ERROR) != 0) keywords.emplace_back("other");
    return keywords;
}

}  // namespace mox::cups
