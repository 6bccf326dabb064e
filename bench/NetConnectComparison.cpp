// ConnectNetPort and CloseNetPor against socket, connect and close to a loopback listener.

#include <unistd.h>

#include <cstdint>

#include "MoxPrinterDll.h"
#include "bench/FarEnds.h"
#include "bench/RawCalls.h"
#include "bench/SideBySide.h"

namespace mox::bench {
namespace {

bool RawConnectAndClose(std::uint16_t port) {
    const int fd = ConnectToLoopback(port);
    return fd >= 0 && close(fd) == 0;
}

void ConnectNetPortCloseNetPorVsRawConnect(benchmark::State& state) {
    LoopbackSink sink;
    if (InitNetSev() != 1) {
        state.SkipWithError("InitNetSev failed");
        return;
    }
    CompareSideBySide(state, {.raw = [&] { return RawConnectAndClose(sink.Port()); },
                              .library =
                                  [&] {
                                      const int32_t handle =
                                          ConnectNetPort(LoopbackIp, sink.Port(), ConnectTimeoutMs);
                                      return handle > 0 &&
                                             CloseNetPor(static_cast<uint32_t>(handle)) == 1;
                                  },
                              .operationsPerSample = 100});
    CloseNetServ();
}
BENCHMARK(ConnectNetPortCloseNetPorVsRawConnect)->Iterations(21)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mox::bench
