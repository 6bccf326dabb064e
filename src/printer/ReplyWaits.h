#pragma once
// Reading a port's answers until the one a call waits for: what the reader recognises goes to
// the call, which says when it has what it waited for.

#include <cstdint>

#include "printer/ReplyPort.h"
#include "printer/ReplyReader.h"

namespace mox {

// done(const Reply&) returns true for the answer awaited. Done once it has come; otherwise how
// the port ended the wait.
template <typename Done>
PortEnd AwaitReply(const ReplyPort& port, ReplyReader& reader, const ReplyDeadline& until,
                   Done&& done) {
    for (;;) {
        std::uint8_t bytes[8];
        const PortRead read = port.Read(bytes, reader.BytesToEndOfReply(), until);
        if (read.end != PortEnd::Done) return read.end;
        for (std::uint32_t i = 0; i < read.count; ++i) {
            const auto reply = reader.Take(bytes[i]);
            if (reply && done(*reply)) return PortEnd::Done;
        }
        // A printer that never stops sending must not hold the call past its time-out.
        if (until.HasPassed()) return PortEnd::TimedOut;
    }
}

}  // namespace mox
