#pragma once
// The recording fake backend: every platform call is recorded with its arguments, answered from
// a per-function script when the test queued one and plausibly otherwise, and every handle it
// hands out is tracked until it is closed.
//
// To add an operation: give it an argument record below, add that record to Args, and define the
// function in FakeBackend.cpp with Record, TakeOutcome and the handle ledger.

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "os/Platform.h"
#include "tests/fake/FakeLock.h"
#include "tests/fake/FakeSockets.h"
#include "tests/fake/FakeUsbInterfaces.h"
#include "tests/fake/ReadSource.h"

namespace mox::fake {

using platform::Bool;
using platform::Dword;
using platform::OsHandle;

// ---- What a call passed ----

struct NoArgs {
    bool operator==(const NoArgs&) const = default;
};

// CreateFileW (name converted to UTF-8) and CreateFileA (name as passed).
struct CreateFileArgs {
    std::string name;
    Dword desiredAccess;
    Dword shareMode;
    const void* securityAttributes;
    Dword creationDisposition;
    Dword flagsAndAttributes;
    OsHandle templateFile;
    bool operator==(const CreateFileArgs&) const = default;
};

// ReadFile and WriteFile: the buffer is the caller's pointer, so a test can tell it was handed
// over in place.
struct TransferArgs {
    OsHandle file;
    const void* buffer;
    Dword count;
    const void* overlapped;
    bool operator==(const TransferArgs&) const = default;
};

struct PurgeArgs {
    OsHandle file;
    Dword flags;
    bool operator==(const PurgeArgs&) const = default;
};

// Get/SetCommTimeouts and Get/SetCommState: the record's bytes as the caller handed it in.
struct RecordArgs {
    OsHandle file;
    std::vector<std::uint8_t> bytes;
    bool operator==(const RecordArgs&) const = default;
};

struct FlushArgs {
    OsHandle file;
    bool operator==(const FlushArgs&) const = default;
};

struct CloseArgs {
    OsHandle object;
    bool operator==(const CloseArgs&) const = default;
};

// NarrowToCodePage and WidenFromCodePage: the input as text, UTF-8 for the UTF-16 side.
struct ConversionArgs {
    std::uint32_t codePage;
    std::string input;
    platform::Unconvertible unconvertible;
    bool operator==(const ConversionArgs&) const = default;
};

using Args =
    std::variant<NoArgs, CreateFileArgs, TransferArgs, PurgeArgs, FlushArgs, RecordArgs, CloseArgs,
                 ConversionArgs, StartupArgs, SocketArgs, IoctlArgs, SocketOptionArgs, ConnectArgs,
                 SocketWaitArgs, SocketTransferArgs, CloseSocketArgs, ListUsbInterfacesArgs>;

struct Call {
    std::string function;
    Args args;
};

template <typename Record>
std::vector<std::uint8_t> BytesOf(const Record& record) {
    std::vector<std::uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

// ---- What a call should do ----

// Holds a scripted call, once it has been recorded and before it does anything else, until the
// test lets it go: the test acts while the call is under way on another thread.
class Gate {
  public:
    // The fake's side: notes the arrival and waits until the gate opens.
    void Pass();
    // True once a call waits at the gate; false when none came within a few seconds.
    bool WaitForArrival();
    void Open();

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool arrived_ = false;
    bool open_ = false;
};

struct Outcome {
    bool succeeds = true;
    // What GetLastError reports after a failure.
    Dword error = platform::ErrorSuccess;
    // WriteFile, send: the bytes it reports written instead of all of them (WriteFile: also when
    // it fails); recv: at most this many of the bytes fed to the socket.
    std::optional<Dword> transferred;
    // GetCommTimeouts, GetCommState: every byte of the record set to this instead of the port's
    // current values.
    std::optional<std::uint8_t> fill;
    // NarrowToCodePage, WidenFromCodePage: what the conversion gives instead of the input's own
    // conversion, as text (UTF-8 for the UTF-16 side).
    std::optional<std::string> converted;
    // NarrowToCodePageInPieces: the pieces it hands over take at most this many bytes.
    std::optional<std::size_t> pieceBytes;
    // WSAStartup: the version it grants instead of 1.1.
    std::optional<std::uint16_t> grantedVersion;
    // WaitForSocket: the time-out runs out instead of the socket being ready.
    bool timesOut = false;
    // Where the call waits before it goes on as scripted.
    std::shared_ptr<Gate> gate;
};

inline Outcome Fails(Dword error) {
    Outcome outcome;
    outcome.succeeds = false;
    outcome.error = error;
    return outcome;
}

// WriteFile: the first bytes reach the far end, then the write fails.
inline Outcome FailsAfter(Dword bytes, Dword error) {
    Outcome outcome = Fails(error);
    outcome.transferred = bytes;
    return outcome;
}

inline Outcome Transfers(Dword bytes) {
    Outcome outcome;
    outcome.transferred = bytes;
    return outcome;
}

inline Outcome FillsWith(std::uint8_t byte) {
    Outcome outcome;
    outcome.fill = byte;
    return outcome;
}

inline Outcome ConvertsTo(std::string text) {
    Outcome outcome;
    outcome.converted = std::move(text);
    return outcome;
}

inline Outcome ConvertsInPieces(std::string text, std::size_t pieceBytes) {
    Outcome outcome = ConvertsTo(std::move(text));
    outcome.pieceBytes = pieceBytes;
    return outcome;
}

inline Outcome Grants(std::uint16_t version) {
    Outcome outcome;
    outcome.grantedVersion = version;
    return outcome;
}

inline Outcome TimesOut() {
    Outcome outcome;
    outcome.timesOut = true;
    return outcome;
}

inline Outcome HeldAt(std::shared_ptr<Gate> gate, Outcome outcome = {}) {
    outcome.gate = std::move(gate);
    return outcome;
}

// Every member may be called from any thread; what returns a reference is for a test to read
// once the library's calls have ended.
class FakePlatform {
  public:
    // Forgets calls, scripts, read sources, handles and the calling thread's last error.
    void Reset();

    // ---- For tests ----

    // Queues the outcome of the next call of function that has no earlier outcome queued.
    void Script(std::string_view function, Outcome outcome);
    // Bytes that ReadFile on this handle delivers, in order, as far as each read asks.
    void FeedReads(OsHandle file, std::string_view bytes);
    // A piece of what ReadFile delivers, after the reads that came before it.
    void FeedReads(OsHandle file, const ReadPiece& piece);
    // The far end of the handle: answer runs after every WriteFile with the bytes it took, which
    // are kept from then on whatever KeepWrittenBytes says.
    void AnswerWrites(OsHandle file, ReadSource::Answer answer);
    // From now on WriteFile keeps the bytes it reports written. Off by default, since most tests
    // pass counts larger than their buffers.
    void KeepWrittenBytes() {
        const auto lock = HoldFake();
        keepWritten_ = true;
    }
    // Every byte kept for this handle, in order.
    std::string WrittenTo(OsHandle file) const;

    // The fake's millisecond tick: reads and waits that find nothing move it on by as long as
    // they would have waited, every read by 1 ms, so a call that waits until a deadline ends.
    Dword Now() const {
        const auto lock = HoldFake();
        return clockMs_;
    }
    void Advance(Dword ms) {
        const auto lock = HoldFake();
        clockMs_ += ms;
    }

    const std::vector<Call>& Calls() const { return calls_; }
    // Keeps handles and scripts: lets a test look only at what comes after its set-up.
    void ForgetCalls() {
        const auto lock = HoldFake();
        calls_.clear();
    }
    // The functions called, in order, but for WidenFromCodePage: how the library widens a name
    // is its own business, and the name CreateFileW receives is what the platform sees.
    std::vector<std::string> Functions() const;
    std::size_t CountOf(std::string_view function) const;
    // The arguments of every call of function, in order.
    template <typename A>
    std::vector<A> ArgsOf(std::string_view function) const {
        const auto lock = HoldFake();
        std::vector<A> found;
        for (const Call& call : calls_) {
            if (call.function == function) found.push_back(std::get<A>(call.args));
        }
        return found;
    }

    // InvalidHandleValue before the first.
    OsHandle LastHandedOut() const {
        const auto lock = HoldFake();
        return nextHandle_ == FirstHandle ? platform::InvalidHandleValue : nextHandle_ - HandleStep;
    }
    bool HandedOut(OsHandle handle) const {
        const auto lock = HoldFake();
        return ledger_.contains(handle);
    }
    // Handed out and not closed yet.
    bool IsOpen(OsHandle handle) const;
    // How often the library closed it, a failed close included.
    int ClosesOf(OsHandle handle) const;

    // The library's misuses of handles and sockets so far, each as it happened: a close of one
    // that is not open (closed twice), a read, write or other use of one that is not open.
    std::vector<std::string> Misuses() const;
    // Everything wrong so far: the misuses, handles never closed, scripts never consumed. Empty
    // when all is well.
    std::vector<std::string> Problems() const;

    // ---- For the backend ----

    void Record(std::string function, Args args);
    // The outcome queued for function, or plain success; a held outcome returns once its gate
    // opens.
    Outcome TakeOutcome(std::string_view function);
    // The calling thread's, as on Windows.
    void SetLastError(Dword error);
    Dword LastError() const;

    OsHandle HandOut(std::string_view openedAs);
    // False, and the misuse noted, when the handle is not open.
    bool Use(std::string_view function, OsHandle handle);
    // Like Use, with a close of a closed handle noted as one, and the handle counts as closed from
    // then on, even when the close is scripted to fail: the caller has no second chance, as after
    // a failed close(2).
    bool Close(OsHandle handle);

    // Up to count of the handle's pending read bytes, taken from the source; nothing when the
    // far end ended the line, which then is true.
    std::string TakeReadBytes(OsHandle file, std::size_t count, bool& lineEnded);
    void NoteWritten(OsHandle file, const void* bytes, std::size_t count);

    FakeSockets& Sockets() { return sockets_; }
    FakeUsbInterfaces& UsbInterfaces() { return usbInterfaces_; }

  private:
    static constexpr OsHandle FirstHandle = 0x100;
    static constexpr OsHandle HandleStep = 4;

    struct HandleRecord {
        std::string openedAs;
        int closes = 0;
    };

    std::vector<Call> calls_;
    std::map<std::string, std::deque<Outcome>, std::less<>> scripts_;
    // Far from 0, so that a tick taken as a time-out or a count shows.
    static constexpr Dword ClockStart = 0xFFFF0000u;
    // What a serial port's read of a byte waits when nothing comes.
    static constexpr Dword EmptyReadMs = 20;

    std::map<OsHandle, ReadSource> readSources_;
    std::map<OsHandle, ReadSource::Answer> farEnds_;
    Dword clockMs_ = ClockStart;
    std::map<OsHandle, std::string> written_;
    bool keepWritten_ = false;
    std::map<OsHandle, HandleRecord> ledger_;
    std::vector<std::string> misuses_;
    OsHandle nextHandle_ = FirstHandle;
    FakeSockets sockets_;
    FakeUsbInterfaces usbInterfaces_;
};

// The one instance the backend functions answer from.
FakePlatform& Fake();

// Readable failure messages.
void PrintTo(const CreateFileArgs& args, std::ostream* out);
void PrintTo(const TransferArgs& args, std::ostream* out);
void PrintTo(const PurgeArgs& args, std::ostream* out);
void PrintTo(const RecordArgs& args, std::ostream* out);
void PrintTo(const FlushArgs& args, std::ostream* out);
void PrintTo(const CloseArgs& args, std::ostream* out);
void PrintTo(const ConversionArgs& args, std::ostream* out);

}  // namespace mox::fake
