#pragma once
// One job or one status request on a configured printer, each through its own connection, with
// the tool's job code: what a page learns of how it went.

#include <functional>
#include <optional>
#include <string>

#include "MoxPrinterDll.h"
#include "bridge/BridgeConfig.h"
#include "moxprint/ReceiptJob.h"

namespace mox::bridge {

struct JobResult {
    std::string outcome;  // "printed", "not printed", "unknown" or "sent"
    std::string reason;   // empty for "printed"
    std::optional<MoxPrinterStatus> status;
};

struct StatusResult {
    std::optional<MoxPrinterStatus> status;
    std::string reason;  // why there is none
};

// `state` hears "sending" and, with a confirmation, "waiting".
JobResult RunJob(const PrinterConfig& printer, const print::BuiltJob& job, bool confirm,
                 const std::function<void(const std::string& state)>& state);
StatusResult ReadStatus(const PrinterConfig& printer);

}  // namespace mox::bridge
