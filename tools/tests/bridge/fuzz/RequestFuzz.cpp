// Any bytes as a job body and as a configuration: each is taken or refused with its error, and
// nothing else happens (no crash, no other exception, no unbounded work).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bridge/BridgeConfig.h"
#include "bridge/BridgeError.h"
#include "bridge/JobRequest.h"
#include "moxprint/Failures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto job = mox::bridge::ReadJobRequest(mox::bridge::ParseRequestBody(text), "");
        (void)job.job.AllBytes();
    } catch (const mox::bridge::BridgeError&) {
    }
    try {
        (void)mox::bridge::ParseBridgeConfig(text, "");
    } catch (const mox::print::UsageError&) {
    }
    return 0;
}
