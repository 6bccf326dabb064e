// What the Wine runner can show, and Windows' own conversions as Wine has them.

#include <windows.h>

#include "tests/conformance/Platform.h"

namespace mox::conformance {

const char* CannotShow(Need need) {
    switch (need) {
        case Need::ExclusiveOpens:
            return "Wine does not enforce exclusive opens of devices";
        case Need::StalledPrinter:
            return "socat keeps taking bytes from the pair, so no printer stalls";
        case Need::SocketsLayerOfItsOwn:
            return "the runner's own WinSock start-up is the process's, so the DLL's sockets "
                   "work without InitNetSev";
        case Need::FullBacklog:
            return nullptr;
        case Need::RefusalSeenAtOnce:
            return "WinSock reports a refused connect only in the exception set, which the "
                   "library does not ask for, so the DLL waits out the time-out as on Windows";
    }
    return nullptr;
}

std::string ConvertedBytes(const mox::test::CodePageVector& row) {
    // CP_MACCP names the locale's Mac page and is no page itself: IsValidCodePage refuses it.
    const bool known =
        row.windowsBytes != nullptr && (row.codePage == CP_MACCP || IsValidCodePage(row.codePage));
    return known ? row.windowsBytes : "";
}

// Wine's comm time-outs may end a little early.
std::chrono::milliseconds EarliestEnd(std::chrono::milliseconds timeout) {
    return timeout * 3 / 4;
}

}  // namespace mox::conformance
