// ConfirmPrinted: a process ID request after the job, then the wait for its answer, with the
// status asked now and then so that a printer that cannot print says so long before the time-out.

#include <cstdint>
#include <deque>

#include "MoxPrinterDll.h"
#include "printer/ReplyWaits.h"
#include "printer/StatusConditions.h"
#include "printer/StatusPorts.h"
#include "printer/StatusRequests.h"

using namespace mox;

namespace {

// A round of status requests goes at most this often, and only once the last has been answered,
// so that requests never pile up at a printer that does not answer them.
constexpr std::uint32_t StatusRoundMs = 200;

enum class Verdict { Waiting, Printed, CannotPrint };

// The rounds of DLE EOT 1 to 4 and what their answers told.
class StatusRounds {
  public:
    bool IsDue() const { return AllAnswered() && next_.HasPassed(); }
    bool AllAnswered() const { return waiting_.empty(); }
    // Until the next round is due; the whole wait while one is unanswered.
    ReplyDeadline NextWaitEnd(const ReplyDeadline& deadline) const {
        return waiting_.empty() ? deadline.AtMostIn(next_.LeftMs()) : deadline;
    }
    void Sent() {
        for (std::uint8_t n = FirstStatusRequest; n <= LastStatusRequest; ++n)
            waiting_.push_back(n);
        next_ = ReplyDeadline::In(StatusRoundMs);
    }
    // A status byte answers the oldest request unanswered; one that answers none is stale.
    Verdict Answer(std::uint8_t byte) {
        if (waiting_.empty()) return Verdict::Waiting;
        const std::uint8_t request = waiting_.front();
        waiting_.pop_front();
        answers_.Note(request, byte);
        if (request == FirstStatusRequest) offline_ = AnswerSaysOffline(request, byte);
        return AnswerStopsPrinting(request, byte) ? Verdict::CannotPrint : Verdict::Waiting;
    }
    // What the time-out means, given what the printer said meanwhile.
    int32_t ResultAtTimeOut() const {
        if (offline_) return MOX_CONFIRM_NOT_PRINTED;
        return answers_.Any() ? MOX_CONFIRM_NO_PROCESS_ID : MOX_CONFIRM_UNKNOWN;
    }
    void Fill(MoxPrinterStatus& status) const {
        FillStatus(status, ConditionsOfAnswers(answers_), answers_.raw);
    }

  private:
    std::deque<std::uint8_t> waiting_;
    ReplyDeadline next_ = ReplyDeadline::In(0);
    StatusAnswers answers_;
    bool offline_ = false;
};

// The answers of a round still on their way would be taken by the port's next status call for
// its own: they are read before the call returns, for as long as a round may take.
void TakeRestOfRound(const ReplyPort& port, ReplyReader& reader, const ReplyDeadline& deadline,
                     StatusRounds& rounds) {
    if (rounds.AllAnswered()) return;
    AwaitReply(port, reader, deadline.AtMostIn(StatusRoundMs), [&](const Reply& reply) {
        if (reply.kind == ReplyKind::Status) rounds.Answer(reply.bytes[0]);
        return rounds.AllAnswered();
    });
}

int32_t AwaitPrinted(const ReplyPort& port, const ProcessId& id, const ReplyDeadline& deadline,
                     StatusRounds& rounds) {
    ReplyReader reader;
    Verdict verdict = Verdict::Waiting;
    const auto judge = [&](const Reply& reply) {
        if (reply.kind == ReplyKind::ProcessId && reply.bytes == id) {
            verdict = Verdict::Printed;
        } else if (reply.kind == ReplyKind::Status) {
            verdict = rounds.Answer(reply.bytes[0]);
            // A round answered in full: the wait until the next one starts now.
            return verdict != Verdict::Waiting || rounds.AllAnswered();
        }
        return verdict != Verdict::Waiting;
    };
    for (;;) {
        if (rounds.IsDue()) {
            // A round the printer takes nothing of in its interval is left for the next one.
            const PortEnd sent =
                port.Write(AllStatusRequests, deadline.AtMostIn(StatusRoundMs), deadline);
            if (sent == PortEnd::Failed) return MOX_CONFIRM_CONNECTION_LOST;
            if (sent == PortEnd::Done) rounds.Sent();
        }
        switch (AwaitReply(port, reader, rounds.NextWaitEnd(deadline), judge)) {
            case PortEnd::Done:
                if (verdict == Verdict::Waiting) break;
                TakeRestOfRound(port, reader, deadline, rounds);
                return verdict == Verdict::Printed ? MOX_CONFIRM_PRINTED : MOX_CONFIRM_NOT_PRINTED;
            case PortEnd::Failed:
                return MOX_CONFIRM_CONNECTION_LOST;
            case PortEnd::Silent:
                return MOX_CONFIRM_UNKNOWN;
            case PortEnd::TimedOut:
                if (deadline.HasPassed()) return rounds.ResultAtTimeOut();
                break;
        }
    }
}

}  // namespace

extern "C" {

int32_t MOX_API ConfirmPrinted(int32_t kind, uint32_t handle, uint32_t timeoutMs,
                               MoxPrinterStatus* status) {
    ProcessId id{};
    CheckedStatusCall call = CheckStatusCall(kind, handle, timeoutMs, status, &id);
    if (call.failure != MOX_REPLY_READ) return call.failure;
    const ReplyDeadline deadline = ReplyDeadline::In(timeoutMs);
    StatusRounds rounds;
    int32_t result = MOX_CONFIRM_UNKNOWN;
    switch (call.port->Write(ProcessIdRequest(id), deadline, deadline)) {
        case PortEnd::Done:
            result = AwaitPrinted(*call.port, id, deadline, rounds);
            break;
        case PortEnd::Failed:
            result = MOX_CONFIRM_CONNECTION_LOST;
            break;
        case PortEnd::TimedOut:
        case PortEnd::Silent:
            break;
    }
    rounds.Fill(*status);
    return result;
}

}  // extern "C"
