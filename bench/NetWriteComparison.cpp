// Netportwrite against a blocking send loop: 64 MiB to a loopback listener, each timed until the
// listener has read the last byte.

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "MoxPrinterDll.h"
#include "bench/FarEnds.h"
#include "bench/RawCalls.h"
#include "bench/SideBySide.h"

namespace mox::bench {
namespace {

constexpr std::size_t JobBytes = 64u << 20;

bool SendWithBlockingLoop(std::uint16_t port, const std::vector<std::uint8_t>& job) {
    const int fd = ConnectToLoopback(port);
    bool sent = fd >= 0;
    for (std::size_t offset = 0; sent && offset < job.size();) {
        const ssize_t n = send(fd, job.data() + offset, job.size() - offset, MSG_NOSIGNAL);
        sent = n > 0;
        if (sent) offset += static_cast<std::size_t>(n);
    }
    if (fd >= 0) close(fd);
    return sent;
}

void NetportwriteVsSendLoop(benchmark::State& state) {
    LoopbackSink sink;
    const std::vector<std::uint8_t> job(JobBytes, 0x41);
    CompareSideBySide(
        state, {.raw =
                    [&] {
                        if (!SendWithBlockingLoop(sink.Port(), job)) return false;
                        sink.AwaitBytes(job.size());
                        return true;
                    },
                .library =
                    [&] {
                        if (Netportwrite(LoopbackIp, sink.Port(), ConnectTimeoutMs,
                                         static_cast<uint32_t>(job.size()), job.data()) != 0) {
                            return false;
                        }
                        sink.AwaitBytes(job.size());
                        return true;
                    }});
}
BENCHMARK(NetportwriteVsSendLoop)->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mox::bench
