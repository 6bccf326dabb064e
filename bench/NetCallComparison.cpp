// The cost of one socket call through the library: a 1-byte WriteToNetPort against a 1-byte send
// on a connection of the same listener.

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "MoxPrinterDll.h"
#include "bench/FarEnds.h"
#include "bench/RawCalls.h"
#include "bench/SideBySide.h"

namespace mox::bench {
namespace {

void WriteToNetPortVsSend(benchmark::State& state) {
    LoopbackSink sink;
    const int fd = ConnectToLoopback(sink.Port());
    const bool started = InitNetSev() == 1;
    const int32_t handle = started ? ConnectNetPort(LoopbackIp, sink.Port(), ConnectTimeoutMs) : -1;
    if (fd < 0 || handle <= 0) {
        state.SkipWithError("the connections were not made");
    } else {
        const char byte = 'A';
        CompareSideBySide(
            state,
            {.raw = [&] { return send(fd, &byte, 1, MSG_NOSIGNAL) == 1; },
             .library =
                 [&] { return WriteToNetPort(static_cast<uint32_t>(handle), &byte, 1) == 1; },
             .operationsPerSample = 1000});
    }
    if (handle > 0) CloseNetPor(static_cast<uint32_t>(handle));
    if (started) CloseNetServ();
    if (fd >= 0) close(fd);
}
BENCHMARK(WriteToNetPortVsSend)->Iterations(21)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mox::bench
