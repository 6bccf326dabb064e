#include "moxprint/TroubleWait.h"

#include <thread>

#include "escpos/CommandTable.h"
#include "moxprint/PrinterConditions.h"
#include "moxprint/StatusReport.h"

namespace mox::print {
namespace {

// A printer that hung up cannot say whether it printed.
JobOutcome ConnectionLost() {
    return JobOutcome(ExitConnectionLost, "unknown: the connection was lost");
}

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// A status request while the job stalls, or while a trouble is waited out, is short: the next
// comes soon.
constexpr milliseconds StatusTimeout{1000};
constexpr milliseconds PollInterval{500};
// A status request that timed out may still be answered: the answers are dropped before the
// next, which would otherwise take them for its own.
constexpr milliseconds LateAnswers{300};
// A printer answers DLE EOT at once, ahead of what it is printing; a serial line takes a
// millisecond a byte.
constexpr milliseconds AnswerBeforeJob{500};
constexpr std::uint8_t PrinterStatus = 1;

void DropInput(PrinterPort& port, milliseconds wait) {
    std::uint8_t late[64];
    while (port.ReadWithin(late, wait) > 0) {
    }
}

}  // namespace

std::int32_t QueryStatus(PrinterPort& port, milliseconds timeout, MoxPrinterStatus& status) {
    return port.Call([&](std::uint32_t handle) {
        return QueryPrinterStatus(static_cast<std::int32_t>(port.Kind()), handle,
                                  static_cast<std::uint32_t>(timeout.count()), &status);
    });
}

void SayWhatStopsThePrinter(PrinterPort& port) {
    if (!port.ReadsBack()) return;
    const std::uint8_t request[] = {escpos::Dle, escpos::Eot, PrinterStatus};
    port.WriteAll(request);
    std::uint8_t reply = 0;
    if (port.ReadWithin({&reply, 1}, AnswerBeforeJob) == 0 || !IsStatusByte(reply) ||
        (StatusConditions(PrinterStatus, reply) & MOX_CONDITION_ONLINE) != 0)
        return;
    MoxPrinterStatus status{};
    const bool told = QueryStatus(port, AnswerBeforeJob, status) == MOX_REPLY_READ;
    const std::uint32_t conditions = told ? status.conditions : 0;
    std::fprintf(stderr, "moxprint: before the job, the printer reports %s; %s to print it\n",
                 Troubles(conditions).c_str(), Remedy(conditions).c_str());
}

MoxPrinterStatus FullStatus(PrinterPort& port, const MoxPrinterStatus& known) {
    MoxPrinterStatus status{};
    return QueryStatus(port, StatusTimeout, status) == MOX_REPLY_READ ? status : known;
}

JobOutcome NotPrinted(std::uint32_t conditions, const std::string& after) {
    if (IsUnrecoverable(conditions))
        return JobOutcome(ExitUnrecoverableError, "not printed: " + Troubles(conditions) + "; " +
                                                      Remedy(conditions) + after);
    const std::string troubles = Troubles(conditions);
    return JobOutcome(ExitNotPrinted,
                      "not printed: " + (troubles.empty() ? "no reason given" : troubles) + after);
}

std::string TroubleWait::Waiting(const std::string& what, const std::string& remedy) const {
    return what + ": waiting up to " + std::to_string(wait_.count()) + " s" +
           (remedy.empty() ? "" : "; " + remedy + " to go on");
}

void TroubleWait::Say(std::optional<std::uint32_t> conditions, const std::string& words) {
    if (words == said_) return;
    said_ = words;
    report_.Waiting(conditions, words);
}

bool TroubleWait::Stalled(bool atBoundary, milliseconds stalledFor) {
    if (atBoundary && !unanswered_) {
        MoxPrinterStatus status{};
        const std::int32_t result = QueryStatus(port_, StatusTimeout, status);
        if (result == MOX_REPLY_PORT_FAILED) throw ConnectionLost();
        if (result == MOX_REPLY_READ) {
            const std::string troubles = Troubles(status.conditions);
            if (IsUnrecoverable(status.conditions)) throw NotPrinted(status.conditions);
            // Healthy, only slow: as long as the time-out allows since it was last in trouble.
            if (troubles.empty())
                return (troubleSeen_ ? Clock::now() - *troubleSeen_ : stalledFor) < port_.Timeout();
            troubleSeen_ = Clock::now();
            Say(status.conditions, Waiting(troubles, Remedy(status.conditions)));
            if (stalledFor >= wait_)
                throw NotPrinted(status.conditions,
                                 " (waited " + std::to_string(wait_.count()) + " s)");
            return true;
        }
        unanswered_ = true;
        answersMayBeLate_ = true;
    }
    // A buffer full behind the paper running out looks like this too.
    troubleSeen_ = Clock::now();
    Say(std::nullopt,
        Waiting(atBoundary ? "the printer takes nothing and does not answer"
                           : "the printer takes nothing, and cannot be asked why in the middle "
                             "of a command",
                {}));
    return stalledFor < wait_;
}

void TroubleWait::Resumed() {
    troubleSeen_.reset();
    unanswered_ = false;
    if (said_.empty()) return;
    said_.clear();
    report_.GoingOn("the printer takes bytes again; going on");
}

void TroubleWait::DropLateAnswers() {
    if (!answersMayBeLate_) return;
    answersMayBeLate_ = false;
    DropInput(port_, LateAnswers);
}

bool TroubleWait::WaitOut(MoxPrinterStatus status) {
    const auto deadline = Clock::now() + wait_;
    for (;;) {
        if (IsUnrecoverable(status.conditions)) throw NotPrinted(status.conditions);
        const std::string troubles = Troubles(status.conditions);
        if (troubles.empty()) {
            said_.clear();
            report_.GoingOn("the printer can print again; going on");
            return true;
        }
        Say(status.conditions, Waiting(troubles, Remedy(status.conditions)));
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(PollInterval);
        MoxPrinterStatus now{};
        const std::int32_t result = QueryStatus(port_, StatusTimeout, now);
        if (result == MOX_REPLY_PORT_FAILED) throw ConnectionLost();
        if (result == MOX_REPLY_READ) status = now;
    }
}

}  // namespace mox::print
