// Lptportwrite against a raw write loop into a FIFO, each timed until the reader has the last
// byte.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "MoxPrinterDll.h"
#include "bench/FarEnds.h"
#include "bench/RawCalls.h"
#include "bench/SideBySide.h"

namespace mox::bench {
namespace {

constexpr std::size_t JobBytes = 16u << 20;

bool RawOneShotWrite(const char* path, const std::vector<std::uint8_t>& job) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = WriteInPieces(fd, job);
    return close(fd) == 0 && written;
}

void LptportwriteVsRawWrites(benchmark::State& state) {
    DrainedFifo fifo;
    const char* path = fifo.Path().c_str();
    const std::vector<std::uint8_t> job(JobBytes, 0x41);
    CompareSideBySide(state, {.raw =
                                  [&] {
                                      if (!RawOneShotWrite(path, job)) return false;
                                      fifo.AwaitBytes(job.size());
                                      return true;
                                  },
                              .library =
                                  [&] {
                                      if (Lptportwrite(path, static_cast<uint32_t>(job.size()),
                                                       job.data()) != 0) {
                                          return false;
                                      }
                                      fifo.AwaitBytes(job.size());
                                      return true;
                                  }});
}
BENCHMARK(LptportwriteVsRawWrites)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mox::bench
