// The printer's status on request, and the status it sends of its own accord.

#include "MoxPrinterDll.h"
#include "printer/ReplyWaits.h"
#include "printer/StatusConditions.h"
#include "printer/StatusPorts.h"
#include "printer/StatusRequests.h"

using namespace mox;

namespace {

int32_t ResultOf(PortEnd end) {
    return end == PortEnd::Failed ? MOX_REPLY_PORT_FAILED : MOX_REPLY_NO_ANSWER;
}

}  // namespace

extern "C" {

int32_t MOX_API QueryPrinterStatus(int32_t kind, uint32_t handle, uint32_t timeoutMs,
                                   MoxPrinterStatus* status) {
    CheckedStatusCall call = CheckStatusCall(kind, handle, timeoutMs, status);
    if (call.failure != MOX_REPLY_READ) return call.failure;
    const ReplyDeadline deadline = ReplyDeadline::In(timeoutMs);
    ReplyReader reader;
    StatusAnswers answers;
    int32_t result = MOX_REPLY_READ;
    // One request at a time: a byte that answers is then known to answer that one.
    for (std::uint8_t n = FirstStatusRequest; n <= LastStatusRequest; ++n) {
        PortEnd end = call.port->Write(StatusRequest(n), deadline, deadline);
        if (end == PortEnd::Done) {
            end = AwaitReply(*call.port, reader, deadline, [&](const Reply& reply) {
                if (reply.kind != ReplyKind::Status) return false;
                answers.Note(n, reply.bytes[0]);
                return true;
            });
        }
        if (end != PortEnd::Done) {
            result = ResultOf(end);
            break;
        }
    }
    FillStatus(*status, ConditionsOfAnswers(answers), answers.raw);
    return result;
}

int32_t MOX_API ReadAutomaticStatus(int32_t kind, uint32_t handle, uint32_t timeoutMs,
                                    MoxPrinterStatus* status) {
    CheckedStatusCall call = CheckStatusCall(kind, handle, timeoutMs, status);
    if (call.failure != MOX_REPLY_READ) return call.failure;
    ReplyReader reader;
    const PortEnd end =
        AwaitReply(*call.port, reader, ReplyDeadline::In(timeoutMs), [&](const Reply& reply) {
            if (reply.kind != ReplyKind::AutomaticStatus) return false;
            FillStatus(*status, ConditionsOfAutomaticStatus(reply.bytes), reply.bytes);
            return true;
        });
    return end == PortEnd::Done ? MOX_REPLY_READ : ResultOf(end);
}

}  // extern "C"
