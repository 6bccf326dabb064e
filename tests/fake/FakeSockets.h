#pragma once
// The sockets side of the recording fake: what each socket call passed, and the fake's own
// sockets layer (its start-up count, the sockets it handed out, the bytes waiting to be
// received). The calls themselves are in FakeSocketBackend.cpp.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "os/Platform.h"
#include "tests/fake/FakeLock.h"
#include "tests/fake/ReadSource.h"

namespace mox::fake {

using platform::Socket;

// ---- What a call passed ----

struct StartupArgs {
    std::uint16_t versionRequested;
    bool withData;
    bool operator==(const StartupArgs&) const = default;
};

struct SocketArgs {
    int addressFamily;
    int type;
    int protocol;
    bool operator==(const SocketArgs&) const = default;
};

// The value the argument pointed to on the way in; nothing for a null argument.
struct IoctlArgs {
    Socket s;
    std::int32_t command;
    std::optional<std::uint32_t> value;
    bool operator==(const IoctlArgs&) const = default;
};

// The address record as bytes, in the order they lie in memory.
struct ConnectArgs {
    Socket s;
    std::int16_t family;
    std::array<std::uint8_t, 2> portBytes;
    std::array<std::uint8_t, 4> addressBytes;
    std::array<std::uint8_t, 8> zeroBytes;
    int nameLength;
    bool operator==(const ConnectArgs&) const = default;
};

struct SocketWaitArgs {
    Socket s;
    platform::SocketCondition condition;
    std::uint32_t timeoutMs;
    bool operator==(const SocketWaitArgs&) const = default;
};

// send and recv: the buffer is the caller's pointer, so a test can tell where a send began.
struct SocketTransferArgs {
    Socket s;
    const void* buffer;
    int length;
    int flags;
    bool operator==(const SocketTransferArgs&) const = default;
};

struct CloseSocketArgs {
    Socket s;
    bool operator==(const CloseSocketArgs&) const = default;
};

void PrintTo(const StartupArgs& args, std::ostream* out);
void PrintTo(const SocketArgs& args, std::ostream* out);
void PrintTo(const IoctlArgs& args, std::ostream* out);
void PrintTo(const ConnectArgs& args, std::ostream* out);
void PrintTo(const SocketWaitArgs& args, std::ostream* out);
void PrintTo(const SocketTransferArgs& args, std::ostream* out);
void PrintTo(const CloseSocketArgs& args, std::ostream* out);

// ---- The fake's sockets layer ----

class FakeSockets {
  public:
    // Counted like WinSock's: every successful start-up takes one clean-up.
    void StartUp() {
        const auto lock = HoldFake();
        ++startups_;
    }
    // False when the layer was not started.
    bool CleanUp();
    bool IsStarted() const {
        const auto lock = HoldFake();
        return startups_ > 0;
    }

    Socket HandOut();
    Socket LastHandedOut() const {
        const auto lock = HoldFake();
        return nextSocket_ == FirstSocket ? platform::InvalidSocket : nextSocket_ - SocketStep;
    }
    // Handed out and not closed yet.
    bool IsOpen(Socket s) const;
    // How often the library closed it, a failed close included.
    int ClosesOf(Socket s) const;
    // False, and the misuse noted, when the socket is not open.
    bool Use(std::string_view function, Socket s);
    // Like Use, with a close of a closed socket noted as one, and the socket counts as closed from
    // then on, even when the close is scripted to fail.
    bool Close(Socket s);

    // Bytes that recv on this socket delivers, in order, as far as each receive asks.
    void FeedReceives(Socket s, std::string_view bytes) {
        const auto lock = HoldFake();
        pending_[s].Feed(bytes);
    }
    // A piece of what recv delivers, after what came before it; its gap counts waits.
    void FeedReceives(Socket s, const ReadPiece& piece) {
        const auto lock = HoldFake();
        pending_[s].Feed(piece);
    }
    // The far end of the socket: answer runs after every send with the bytes it took.
    void AnswerSends(Socket s, ReadSource::Answer answer) {
        const auto lock = HoldFake();
        farEnds_[s] = std::move(answer);
    }
    // Every byte sent on the socket since its far end was set.
    std::string SentTo(Socket s) const {
        const auto lock = HoldFake();
        const auto found = sent_.find(s);
        return found != sent_.end() ? found->second : std::string{};
    }
    void NoteSent(Socket s, const void* bytes, std::size_t count);
    // Up to count bytes; nothing while none has arrived, or once the line has ended, which then
    // is true.
    std::string TakeReceived(Socket s, std::size_t count, bool& lineEnded);
    // How long until a recv would give bytes or find the line ended; nothing when no more come.
    std::optional<platform::Dword> ReceivableIn(Socket s) {
        const auto lock = HoldFake();
        return pending_[s].Wait();
    }

    // Sockets used or closed while not open, as it happened.
    std::vector<std::string> Misuses() const;
    // Start-ups never cleaned up, sockets never closed.
    std::vector<std::string> Problems() const;

  private:
    // Far from the fake's file handles, so that a socket passed as a handle, or the other way
    // round, shows up as never handed out.
    static constexpr Socket FirstSocket = 0x4000;
    static constexpr Socket SocketStep = 4;

    int startups_ = 0;
    Socket nextSocket_ = FirstSocket;
    std::map<Socket, int> closes_;
    std::map<Socket, ReadSource> pending_;
    std::map<Socket, ReadSource::Answer> farEnds_;
    std::map<Socket, std::string> sent_;
    std::vector<std::string> misuses_;
};

}  // namespace mox::fake
