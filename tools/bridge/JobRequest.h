#pragma once
// The JSON bodies pages post, and a job's: a receipt in the job-file form, built through
// MoxReceipt for the printer's profile, or raw bytes in base64; and whether to confirm it.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "moxprint/ReceiptJob.h"

namespace mox::bridge {

// A body's JSON object, nested no deeper than a receipt is; throws BridgeError 400 "bad-json".
nlohmann::json ParseRequestBody(std::string_view body);

struct JobRequest {
    print::BuiltJob job;
    std::optional<bool> confirm;  // none: the printer's default
};

// Throws BridgeError 400 "bad-receipt" with the receipt's item and key, or what else is wrong.
JobRequest ReadJobRequest(const nlohmann::json& body, const std::string& profile);

}  // namespace mox::bridge
