#pragma once
// The printer's side of the status cases: a thread that reads what the library writes on one
// line, answers its status and process ID requests as a printer would, and sends whatever else
// the case wants between them. It runs over any line: a network peer or a port pair.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace mox::conformance {

struct PrinterBehaviour {
    // The answers to DLE EOT 1 to 4.
    std::array<std::uint8_t, 4> status{0x12, 0x12, 0x12, 0x12};
    bool answersStatus = true;
    bool answersProcessIds = true;
    // Sent before every answer: automatic status blocks, other programs' IDs, identity text.
    std::string chatter;
    // The status turns to changedStatus once DLE EOT 1 has come this often.
    int roundsUntilChange = -1;
    std::array<std::uint8_t, 4> changedStatus{0x1A, 0x32, 0x12, 0x72};
    // Hangs up when a process ID request comes.
    bool hangsUpAtProcessIdRequest = false;
};

struct PrinterLine {
    // Some bytes the library wrote, or none after a short wait.
    std::function<std::string()> receive;
    std::function<void(std::string_view)> send;
    std::function<void()> hangUp;
};

class PlayedPrinter {
  public:
    PlayedPrinter(PrinterBehaviour behaviour, PrinterLine line);
    PlayedPrinter(const PlayedPrinter&) = delete;
    PlayedPrinter& operator=(const PlayedPrinter&) = delete;
    ~PlayedPrinter();

    // Everything that arrived that no request explains, in order: the job's bytes.
    std::string Data() const;
    // The IDs of the process ID requests that came.
    std::vector<std::string> ProcessIds() const;
    int StatusRequests() const;

  private:
    void Run();
    // Answers the requests at the start of pending; false while the start is a request cut short.
    bool TakeOne(std::string& pending);

    PrinterBehaviour behaviour_;
    PrinterLine line_;
    std::atomic<bool> stop_ = false;
    mutable std::mutex mutex_;
    std::string data_;
    std::vector<std::string> ids_;
    int statusRequests_ = 0;
    int rounds_ = 0;
    bool hungUp_ = false;
    std::thread thread_;
};

}  // namespace mox::conformance
