// OpenComW and CloseCom against open, tcsetattr and close of the same pseudo-terminal.

#include <fcntl.h>
#include <unistd.h>

#include "MoxPrinterDll.h"
#include "bench/FarEnds.h"
#include "bench/RawCalls.h"
#include "bench/SideBySide.h"

namespace mox::bench {
namespace {

bool RawOpenAndClose(const char* path) {
    const int fd = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool set = SetRawLine(fd);
    return close(fd) == 0 && set;
}

void OpenComWCloseComVsRawOpen(benchmark::State& state) {
    DrainedPseudoTerminal pty;
    const char* path = pty.PortPath().c_str();
    CompareSideBySide(state, {.raw = [&] { return RawOpenAndClose(path); },
                              .library =
                                  [&] {
                                      const int32_t handle = OpenComW(path, 9600, 0, 8, 1, 0);
                                      return handle > 0 &&
                                             CloseCom(static_cast<uint32_t>(handle)) != 0;
                                  },
                              .operationsPerSample = 200});
}
BENCHMARK(OpenComWCloseComVsRawOpen)->Iterations(21)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mox::bench
