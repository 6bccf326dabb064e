#pragma once
// The far ends the side-by-side benchmarks write to: a pseudo-terminal, a FIFO and a loopback TCP
// listener, each emptied by a thread of its own as fast as the bytes come, so that a write is
// timed until its last byte has arrived.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace mox::bench {

// Counts what arrives; a writer waits for its bytes with AwaitBytes.
class ArrivalCount {
  public:
    void Add(std::uint64_t count) { arrived_.fetch_add(count, std::memory_order_release); }
    // Waits until count bytes more than at the last wait have arrived.
    void AwaitBytes(std::uint64_t count);

  private:
    std::atomic<std::uint64_t> arrived_{0};
    std::uint64_t awaited_ = 0;
};

// A pseudo-terminal in raw mode whose port (the slave) the benchmark opens by its path.
class DrainedPseudoTerminal {
  public:
    DrainedPseudoTerminal();
    DrainedPseudoTerminal(const DrainedPseudoTerminal&) = delete;
    DrainedPseudoTerminal& operator=(const DrainedPseudoTerminal&) = delete;
    ~DrainedPseudoTerminal();

    const std::string& PortPath() const { return portPath_; }
    void AwaitBytes(std::uint64_t count) { arrivals_.AwaitBytes(count); }

  private:
    int master_ = -1;
    // Held open so that the pair outlives every open of the port.
    int slave_ = -1;
    std::string portPath_;
    ArrivalCount arrivals_;
    std::atomic<bool> stop_{false};
    std::thread drain_;
};

// A FIFO in a folder of its own, read by the printer's side.
class DrainedFifo {
  public:
    DrainedFifo();
    DrainedFifo(const DrainedFifo&) = delete;
    DrainedFifo& operator=(const DrainedFifo&) = delete;
    ~DrainedFifo();

    const std::string& Path() const { return path_; }
    void AwaitBytes(std::uint64_t count) { arrivals_.AwaitBytes(count); }

  private:
    std::string folder_;
    std::string path_;
    int reader_ = -1;
    // Held open so that the reader never sees an end of file between the benchmark's opens.
    int writer_ = -1;
    ArrivalCount arrivals_;
    std::atomic<bool> stop_{false};
    std::thread drain_;
};

// A listener on 127.0.0.1 at a port the system chose, reading every connection to its end.
class LoopbackSink {
  public:
    LoopbackSink();
    LoopbackSink(const LoopbackSink&) = delete;
    LoopbackSink& operator=(const LoopbackSink&) = delete;
    ~LoopbackSink();

    std::uint16_t Port() const { return port_; }
    void AwaitBytes(std::uint64_t count) { arrivals_.AwaitBytes(count); }

  private:
    void Serve();

    int listener_ = -1;
    std::uint16_t port_ = 0;
    ArrivalCount arrivals_;
    std::atomic<bool> stop_{false};
    std::thread server_;
};

}  // namespace mox::bench
