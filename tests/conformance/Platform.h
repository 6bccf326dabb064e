#pragma once
// What a runner gives the shared cases: the binary under test, port pairs whose far end the test
// plays, the test's own socket calls, and what its platform cannot show. linux/ implements it
// with dlopen, pseudo-terminals and BSD sockets; wine/ with LoadLibrary, the socat COM and LPT
// pairs of the Wine prefix, and WinSock.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "MoxPrinterDll.h"
#include "tests/codepages/vectors.h"
#include "tests/conformance/Exports.h"

namespace mox::conformance {

// ---- The binary ----

class LoadedBinary {
  public:
    virtual ~LoadedBinary() = default;
    // The export's address, or null.
    virtual ExportAddress Find(const char* name) const = 0;
};

// The binary for one test, loaded by its file name; null, with the reason in failure, when it
// does not load. Where unloading works (the DLL) every test gets a fresh load.
std::unique_ptr<LoadedBinary> LoadBinaryUnderTest(std::string& failure);

// ---- Port pairs ----

enum class PairKind { Serial, Parallel };

// A cable: the library opens Name(), the test plays the printer at the far end. A runner has a
// few pairs of each kind; a test holds at most three of each kind at once.
class PortPair {
  public:
    explicit PortPair(PairKind kind);
    PortPair(const PortPair&) = delete;
    PortPair& operator=(const PortPair&) = delete;
    ~PortPair();

    const std::string& Name() const;
    // What the printer sends: it arrives as input of the port.
    void Send(std::string_view bytes) const;
    // Returns once what was sent is at the port, so that a read finds it there.
    void WaitForPortInput(std::size_t count) const;
    // What the port wrote: up to count bytes, waiting at most until the limit.
    std::string Receive(std::size_t count, std::chrono::milliseconds limit) const;
    // Fills the line until a write to the port would block (Need::StalledPrinter).
    void StallPrinter() const;

    struct Ends;

  private:
    std::unique_ptr<Ends> ends_;
};

// A device name that no device stands behind.
const char* MissingPortName(PairKind kind);

// The raw handle OpenComA and OpenLptA hand over, used as its owner would.
bool WriteToOsHandle(MoxOsHandle handle, std::string_view bytes);
bool CloseOsHandle(MoxOsHandle handle);

// ---- The test's own sockets, on 127.0.0.1 only ----

using SocketValue = std::uintptr_t;
inline constexpr SocketValue NoSocket = ~SocketValue{0};

// TCP, bound to 127.0.0.1 at a port the system picks; NoSocket when that failed.
SocketValue BoundLoopbackSocket();
void CloseSocket(SocketValue s);
std::uint16_t LocalPort(SocketValue s);
bool StartListening(SocketValue s, int backlog);
void SetReceiveBuffer(SocketValue s, int bytes);
bool WaitReadable(SocketValue s, std::chrono::milliseconds wait);
SocketValue AcceptConnection(SocketValue listener);
// The results of send and recv: a count, 0 at the end of the stream, below 0 for a failure.
long SendBytes(SocketValue s, const char* bytes, std::size_t count);
long ReceiveBytes(SocketValue s, char* buffer, std::size_t count);
// Connects to the port without accepting until a connect no longer completes: the listener's
// queue is full (Need::FullBacklog). The connecting sockets, to be closed by the caller.
std::vector<SocketValue> FillBacklog(std::uint16_t port);
// How many broken-pipe signals reached the process while call ran; 0 where there are none.
int BrokenPipeSignalsDuring(const std::function<void()>& call);

// ---- The test's own files ----

// Files the test opens for itself and holds, from construction until Changes(), some all along
// and some for a moment each on a thread of their own. Where the system gives a freed number to
// the next open at once (Linux), a close the library makes of a descriptor it no longer owns
// closes or replaces one of them.
class OwnFiles {
  public:
    OwnFiles();
    OwnFiles(const OwnFiles&) = delete;
    OwnFiles& operator=(const OwnFiles&) = delete;
    ~OwnFiles();

    // Once: what went wrong since construction, the files closed or replaced under the test and
    // any change in how many descriptors the process holds. Empty when all is well.
    std::vector<std::string> Changes() const;

    struct Held;

  private:
    std::unique_ptr<Held> held_;
};

// ---- What the platform shows ----

enum class Need {
    // A second open of a device the library holds fails.
    ExclusiveOpens,
    // The test can make a port's printer stop taking bytes.
    StalledPrinter,
    // The library's sockets layer is apart from the test's own, so that it can be seen stopped.
    SocketsLayerOfItsOwn,
    // The test can fill a listener's queue so that connects stay in progress.
    FullBacklog,
    // A refused connect is seen as soon as the refusal comes, not at the end of the time-out.
    RefusalSeenAtOnce,
};

// Null when the platform can run the cases that need it; otherwise why not.
const char* CannotShow(Need need);

// The bytes SendStringW sends for the row's text and code page on this platform; empty for a
// page it lacks.
std::string ConvertedBytes(const mox::test::CodePageVector& row);

// The earliest a wait of timeout may end: what the platform's timer keeps to.
std::chrono::milliseconds EarliestEnd(std::chrono::milliseconds timeout);

}  // namespace mox::conformance
