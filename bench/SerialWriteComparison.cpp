// comportwrite and WriteCom against a raw write loop on a pseudo-terminal, each timed until the
// far end has read the last byte.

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

constexpr std::size_t JobBytes = 4u << 20;
// One piece as the one-shot writers hand it over.
constexpr std::size_t PieceBytes = 65535;

// What comportwrite does, by hand: open, a raw 9600 8N1 line, the pieces, close.
bool RawOneShotWrite(const char* path, const std::vector<std::uint8_t>& job) {
    const int fd = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = SetRawLine(fd) && WriteInPieces(fd, job);
    return close(fd) == 0 && written;
}

void ComportwriteVsRawWrites(benchmark::State& state) {
    DrainedPseudoTerminal pty;
    const char* path = pty.PortPath().c_str();
    const std::vector<std::uint8_t> job(JobBytes, 0x41);
    CompareSideBySide(
        state, {.raw =
                    [&] {
                        if (!RawOneShotWrite(path, job)) return false;
                        pty.AwaitBytes(job.size());
                        return true;
                    },
                .library =
                    [&] {
                        if (comportwrite(path, 9600, 0, 8, 1, 0, static_cast<uint32_t>(job.size()),
                                         job.data()) != 0) {
                            return false;
                        }
                        pty.AwaitBytes(job.size());
                        return true;
                    }});
}
BENCHMARK(ComportwriteVsRawWrites)->Iterations(15)->Unit(benchmark::kMillisecond);

// One piece of 64 KiB per operation on a port that stays open.
void WriteComVsRawWrite(benchmark::State& state) {
    DrainedPseudoTerminal pty;
    const std::vector<std::uint8_t> piece(PieceBytes, 0x41);
    const int fd = open(pty.PortPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    const int32_t handle = OpenComW(pty.PortPath().c_str(), 9600, 0, 8, 1, 0);
    if (fd < 0 || handle <= 0) {
        state.SkipWithError("the pseudo-terminal did not open");
    } else {
        CompareSideBySide(state, {.raw =
                                      [&] {
                                          if (!WriteInPieces(fd, piece)) return false;
                                          pty.AwaitBytes(piece.size());
                                          return true;
                                      },
                                  .library =
                                      [&] {
                                          if (WriteCom(static_cast<uint32_t>(handle), piece.data(),
                                                       static_cast<uint32_t>(piece.size())) !=
                                              static_cast<int32_t>(piece.size())) {
                                              return false;
                                          }
                                          pty.AwaitBytes(piece.size());
                                          return true;
                                      },
                                  .operationsPerSample = 16});
    }
    if (handle > 0) CloseCom(static_cast<uint32_t>(handle));
    if (fd >= 0) close(fd);
}
BENCHMARK(WriteComVsRawWrite)->Iterations(21)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mox::bench
