/*
 * Opens the configured printer for one job or one status question and turns what happens into a
 * result with words for the page. RunJob separates failures by when they occur: before sending it
 * is "not printed", and once sending has begun a broken connection is "unknown". DeliverJob
 * reports its other endings by throwing JobOutcome, which FromOutcome translates.
 */
#include "bridge/PrinterAccess.h"

#include <memory>

#include "moxprint/Failures.h"
#include "moxprint/JobDelivery.h"
#include "moxprint/PrinterConditions.h"
#include "moxprint/PrinterPort.h"
#include "moxprint/TroubleWait.h"

namespace mox::bridge {
namespace {

using print::JobOutcome;
using print::PrinterFailure;

// "not printed: paper out" says the outcome itself; the page gets the reason alone.
std::string ReasonOf(const std::string& words) {
    // Cuts one leading phrase at most: "not printed: paper out" becomes "paper out", and other
    // words stay as they are.
    for (const std::string prefix : {"not printed: ", "unknown: "})
        if (words.rfind(prefix, 0) == 0) return words.substr(prefix.size());
    return words;
}

std::optional<MoxPrinterStatus> StatusNow(print::PrinterPort& port) {
    MoxPrinterStatus status{};
    if (print::QueryStatus(port, port.Timeout(), status) != MOX_REPLY_READ) return std::nullopt;
    return status;
}

JobResult FromOutcome(const JobOutcome& outcome, print::PrinterPort& port) {
    switch (outcome.ExitStatus()) {
        case print::ExitNotPrinted:
        case print::ExitUnrecoverableError: {
            // Asks the printer for its status over the same port, as what it reports now, if it
            // names any trouble, tells the page more than the outcome's words. Without an answer
            // those words stay.
            JobResult result{"not printed", ReasonOf(outcome.what()), StatusNow(port)};
            if (result.status) {
                const std::string troubles = print::Troubles(result.status->conditions);
                if (!troubles.empty()) result.reason = troubles;
            }
            return result;
        }
        // The job went out but no confirmation came, so it is neither "printed" nor "not printed".
        case print::ExitNoConfirmation:
            return {"sent", outcome.what(), std::nullopt};
        default:
            return {"unknown", ReasonOf(outcome.what()), std::nullopt};
    }
}

}  // namespace

JobResult RunJob(const PrinterConfig& printer, const print::BuiltJob& job, bool confirm,
                 const std::function<void(const std::string& state)>& state) {
    std::unique_ptr<print::PrinterPort> port;
    try {
        port = print::PrinterPort::Open(print::ParsePortAddress(printer.to), printer.timeout);
    } catch (const PrinterFailure& failure) {
        // Nothing has been sent at this point, so the job can be called "not printed" with
        // certainty.
        return {"not printed", std::string("the printer could not be reached: ") + failure.what(),
                std::nullopt};
    }
    // Confirming needs a port that can be read. Without one the job is still sent, and the last
    // return explains why it ends as "sent".
    const bool confirms = confirm && port->ReadsBack();
    try {
        state("sending");
        print::DeliverJob(*port, job, {confirms, std::chrono::seconds(0), printer.confirmTimeout},
                          [&] {
                              if (confirms) state("waiting");
                          });
    } catch (const JobOutcome& outcome) {
        return FromOutcome(outcome, *port);
    } catch (const PrinterFailure& failure) {
        // Some of it may have reached the printer.
        return {"unknown", std::string("sending failed: ") + failure.what(), std::nullopt};
    }
    // DeliverJob came back without throwing, which counts as printed only if it was told to
    // confirm.
    if (confirms) return {"printed", {}, std::nullopt};
    return {"sent",
            confirm ? "a parallel port gives no answer, so printing is not confirmed"
                    : "printing was not to be confirmed",
            std::nullopt};
}

StatusResult ReadStatus(const PrinterConfig& printer) {
    try {
        const auto port =
            print::PrinterPort::Open(print::ParsePortAddress(printer.to), printer.timeout);
        // Checked before asking, so that a one-way port is not reported as a printer that failed
        // to answer.
        if (!port->ReadsBack()) return {std::nullopt, "a parallel port gives no status back"};
        if (auto status = StatusNow(*port)) return {status, {}};
        return {std::nullopt, "the printer did not answer"};
    } catch (const PrinterFailure& failure) {
        return {std::nullopt, std::string("the printer could not be reached: ") + failure.what()};
    }
}

}  // namespace mox::bridge
