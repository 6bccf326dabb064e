#pragma once
// The port a status call names by kind and handle, found like every other call's: its owner is
// copied out of the entry and held while the call waits, never the table's lock.

#include <cstdint>
#include <optional>

#include "MoxPrinterDll.h"
#include "printer/PortKindDispatch.h"
#include "printer/ProcessIds.h"
#include "printer/ReplyPort.h"

namespace mox {

// Nothing when no open port of that kind has the handle. With newId, the port's next process ID
// is taken, under the table's lock so that two confirmations never share one.
std::optional<ReplyPort> FindReplyPort(PortKind kind, std::uint32_t handle, ProcessId* newId);

// A status call that may go ahead, or the code of the first check it fails: MOX_KIND_UNKNOWN,
// MOX_REPLY_NO_STATUS, MOX_REPLY_BAD_TIMEOUT, MOX_REPLY_BAD_HANDLE. Nothing is sent before; the
// status starts as zeros.
struct CheckedStatusCall {
    std::int32_t failure;
    std::optional<ReplyPort> port;
};
CheckedStatusCall CheckStatusCall(std::int32_t kind, std::uint32_t handle, std::uint32_t timeoutMs,
                                  MoxPrinterStatus* status, ProcessId* newId = nullptr);

// What the call read goes to the caller.
void FillStatus(MoxPrinterStatus& status, std::uint32_t conditions,
                const std::array<std::uint8_t, 4>& raw);

}  // namespace mox
