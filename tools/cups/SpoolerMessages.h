#pragma once
// The backend's messages to the spooler, one line each on standard error: INFO:, WARNING: and
// ERROR: for people, and STATE: +KEYWORD / -KEYWORD for the printer-state-reasons, each raised
// once while it holds and lowered when it goes.

#include <functional>
#include <string>
#include <vector>

#include "moxprint/TroubleReport.h"

namespace mox::cups {

// Takes one whole line, without its line end.
using LineSink = std::function<void(const std::string&)>;

// Writes each line to standard error in one piece.
LineSink StandardErrorLines();

class SpoolerMessages final : public print::TroubleReport {
  public:
    explicit SpoolerMessages(LineSink sink = StandardErrorLines()) : sink_(std::move(sink)) {}

    void Info(const std::string& words) { Say("INFO", words); }
    void Warning(const std::string& words) { Say("WARNING", words); }
    void Error(const std::string& words) { Say("ERROR", words); }

    void Raise(const std::string& reason);
    void Lower(const std::string& reason);
    // The printer's own reasons are now exactly these: the others raised go.
    void ShowReasons(const std::vector<std::string>& reasons);
    void LowerAll();

    void Waiting(std::optional<std::uint32_t> conditions, const std::string& words) override;
    void GoingOn(const std::string& words) override;

  private:
    void Say(const char* level, const std::string& words);

    LineSink sink_;
    std::vector<std::string> raised_;
};

}  // namespace mox::cups
