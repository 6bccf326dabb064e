#include "moxprint/PrinterState.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace mox::print {
namespace {

struct ChangeName {
    const char* words;
    PrinterChange change;
};

constexpr ChangeName ChangeNames[] = {
    {"paper out", PrinterChange::PaperOut},   {"paper in", PrinterChange::PaperIn},
    {"cover open", PrinterChange::CoverOpen}, {"cover closed", PrinterChange::CoverClosed},
    {"offline", PrinterChange::Offline},      {"online", PrinterChange::Online},
    {"error", PrinterChange::Error},          {"cutter error", PrinterChange::CutterError},
};

// Lower case, words apart by one blank, none around.
std::string Normalised(std::string_view line) {
    std::istringstream words{std::string(line)};
    std::string word;
    std::string out;
    while (words >> word) {
        if (!out.empty()) out += ' ';
        for (const char c : word)
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

std::optional<PrinterChange> ParseChange(std::string_view line) {
    const std::string words = Normalised(line);
    for (const ChangeName& name : ChangeNames)
        if (words == name.words) return name.change;
    return std::nullopt;
}

std::string ChangeWords() {
    std::string out;
    for (const ChangeName& name : ChangeNames)
        out += (out.empty() ? "" : ", ") + std::string(name.words);
    return out;
}

PrinterState::PrinterState(escpos::PrinterCondition start, std::uint64_t paperLengthMm)
    : condition_(std::move(start)), rollDots_(paperLengthMm * DotsPerMm) {}

void PrinterState::Apply(PrinterChange change) {
    const std::lock_guard lock(mutex_);
    switch (change) {
        case PrinterChange::PaperOut:
            condition_.paperOut = true;
            break;
        case PrinterChange::PaperIn:
            condition_.paperOut = false;
            fedDots_ = 0;
            break;
        case PrinterChange::CoverOpen:
            condition_.coverOpen = true;
            break;
        case PrinterChange::CoverClosed:
            condition_.coverOpen = false;
            break;
        case PrinterChange::Offline:
            condition_.offline = true;
            break;
        case PrinterChange::Online:
            condition_.offline = false;
            break;
        case PrinterChange::Error:
            condition_.unrecoverableError = true;
            break;
        case PrinterChange::CutterError:
            condition_.cutterError = true;
            break;
    }
    Changed();
}

void PrinterState::Recover() {
    const std::lock_guard lock(mutex_);
    if (!condition_.cutterError) return;
    condition_.cutterError = false;
    Changed();
}

void PrinterState::Feed(std::uint64_t dots) {
    const std::lock_guard lock(mutex_);
    if (rollDots_ == 0 || condition_.paperOut) return;
    fedDots_ = std::min(rollDots_, fedDots_ + dots);
    if (fedDots_ < rollDots_) return;
    condition_.paperOut = true;
    Changed();
}

escpos::PrinterCondition PrinterState::Condition() const {
    const std::lock_guard lock(mutex_);
    return condition_;
}

bool PrinterState::Ready() const {
    const std::lock_guard lock(mutex_);
    return condition_.Ready();
}

std::uint64_t PrinterState::Changes() const {
    const std::lock_guard lock(mutex_);
    return changes_;
}

void PrinterState::Changed() {
    ++changes_;
}

}  // namespace mox::print
