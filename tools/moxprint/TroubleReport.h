#pragma once
// Where a job that waits out a trouble says so: the tool's terminal, or a spooler's messages.

#include <cstdint>
#include <optional>
#include <string>

namespace mox::print {

class TroubleReport {
  public:
    virtual ~TroubleReport() = default;
    // The printer does not print. `conditions` are what it reported (MOX_CONDITION_ bits), or
    // none when it could not be asked; `words` say it, and what to do, for a person. Told once
    // for as long as it stays the same.
    virtual void Waiting(std::optional<std::uint32_t> conditions, const std::string& words) = 0;
    // It prints again.
    virtual void GoingOn(const std::string& words) = 0;
};

// "moxprint: WORDS" on standard error.
TroubleReport& TerminalTroubleReport();

}  // namespace mox::print
