#include "cups/SpoolerMessages.h"

#include <algorithm>
#include <cstdio>

#include "cups/BackendStatus.h"

namespace mox::cups {

LineSink StandardErrorLines() {
    return [](const std::string& line) {
        const std::string whole = line + "\n";
        std::fwrite(whole.data(), 1, whole.size(), stderr);
        std::fflush(stderr);
    };
}

void SpoolerMessages::Say(const char* level, const std::string& words) {
    // A line end inside would start a message the spooler reads as something else.
    std::string line = std::string(level) + ": " + words;
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::replace(line.begin(), line.end(), '\r', ' ');
    sink_(line);
}

void SpoolerMessages::Raise(const std::string& reason) {
    if (std::find(raised_.begin(), raised_.end(), reason) != raised_.end()) return;
    raised_.push_back(reason);
    sink_("STATE: +" + reason);
}

void SpoolerMessages::Lower(const std::string& reason) {
    const auto found = std::find(raised_.begin(), raised_.end(), reason);
    if (found == raised_.end()) return;
    raised_.erase(found);
    sink_("STATE: -" + reason);
}

void SpoolerMessages::ShowReasons(const std::vector<std::string>& reasons) {
    const std::vector<std::string> before = raised_;
    for (const std::string& reason : before)
        if (std::find(reasons.begin(), reasons.end(), reason) == reasons.end()) Lower(reason);
    for (const std::string& reason : reasons) Raise(reason);
}

void SpoolerMessages::LowerAll() {
    ShowReasons({});
}

void SpoolerMessages::Waiting(std::optional<std::uint32_t> conditions, const std::string& words) {
    // A printer that cannot be asked keeps the reasons it last gave.
    if (conditions) ShowReasons(StateReasons(*conditions));
    Info(words);
}

void SpoolerMessages::GoingOn(const std::string& words) {
    LowerAll();
    Info(words);
}

}  // namespace mox::cups
