/*
 * Opens a port of the wanted kind and moves bytes through it, hiding how the library's calls
 * differ between kinds. A small class for each kind turns raw results into "taken", "busy" or
 * "failed", and the base class builds whole writes, timed reads and retries on top. How long to
 * wait for a busy printer is settled in one place, by the time-out or by a stall watcher. While a
 * watcher is set, the count of bytes sent and the command boundaries must advance over the same
 * bytes, because positions in one are looked up in the other.
 */
#include "moxprint/PrinterPort.h"

#include <algorithm>
#include <thread>

#include "MoxPrinterDll.h"
#include "moxprint/Failures.h"
#include "platform/DeviceProblems.h"

namespace mox::print {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Small enough for a progress bar to move on a slow serial line, and below the 65535 bytes a
// write can take.
constexpr std::uint32_t PieceBytes = 4096;
// A network write returns with what the socket took at once, so the bar moves anyway; whole
// writes keep a large job as fast as the library's own one-shot writer.
constexpr std::uint32_t NetPieceBytes = 65535;
// For network reads that found nothing and for library calls repeated while busy; WriteAll has its
// own, much shorter waits.
constexpr milliseconds PollInterval{10};
// A printer that takes nothing for now is asked again after a wait that starts short, for a
// fast printer whose buffer empties at once, and doubles up to LongestBusyWait for a slow one.
constexpr std::chrono::microseconds FirstBusyWait{5};
constexpr std::chrono::microseconds LongestBusyWait{500};
// No progress for this long is a stall the watcher hears of, and again after each as long.
constexpr milliseconds StallCheck{1000};

class NetPort final : public PrinterPort {
  public:
    NetPort(std::uint32_t handle, milliseconds timeout)
        : PrinterPort(PortKind::Net, handle, timeout) {}
    // Closing belongs in the derived destructors, as each kind has its own close call. The
    // connection goes first, and only then the sockets layer that Open started for it.
    ~NetPort() override {
        Close([](std::uint32_t handle) { CloseNetPor(handle); });
        CloseNetServ();
    }

  protected:
    WriteResult WriteSome(const std::uint8_t* bytes, std::uint32_t count) override {
        const std::int32_t sent =
            Call([&](std::uint32_t handle) { return WriteToNetPort(handle, bytes, count); });
        if (sent > 0) return {sent, static_cast<std::uint32_t>(sent)};
        // Only -1 means that the printer took nothing for now; 0 and other negative results end
        // the write as failures.
        return {sent, std::nullopt, sent == -1};
    }
    std::uint32_t ReadSome(std::uint8_t* buffer, std::uint32_t count) override {
        const std::int32_t got =
            Call([&](std::uint32_t handle) { return ReadFromNetPort(handle, buffer, count); });
        return got > 0 ? static_cast<std::uint32_t>(got) : 0;
    }
    const char* WriteCall() const override { return "WriteToNetPort"; }
};

class ComPort final : public PrinterPort {
  public:
    ComPort(std::uint32_t handle, milliseconds timeout)
        : PrinterPort(PortKind::Com, handle, timeout) {}
    ~ComPort() override {
        Close([](std::uint32_t handle) { CloseCom(handle); });
    }

  protected:
    WriteResult WriteSome(const std::uint8_t* bytes, std::uint32_t count) override {
        const std::int32_t written =
            Call([&](std::uint32_t handle) { return WriteCom(handle, bytes, count); });
        if (written > 0) return {written, static_cast<std::uint32_t>(written)};
        return {written, std::nullopt};
    }
    std::uint32_t ReadSome(std::uint8_t* buffer, std::uint32_t count) override {
        // Negative results are raised to 0 before the cast, which would otherwise turn -1 into a
        // count of over four billion.
        return static_cast<std::uint32_t>(std::max(
            0, Call([&](std::uint32_t handle) { return ReadCom(handle, buffer, count); })));
    }
    const char* WriteCall() const override { return "WriteCom"; }
};

class LptPort final : public PrinterPort {
  public:
    LptPort(std::uint32_t handle, milliseconds timeout)
        : PrinterPort(PortKind::Lpt, handle, timeout) {}
    ~LptPort() override {
        Close([](std::uint32_t handle) { CloseLpt(handle); });
    }

  protected:
    WriteResult WriteSome(const std::uint8_t* bytes, std::uint32_t count) override {
        const std::int32_t written =
            Call([&](std::uint32_t handle) { return WriteLpt(handle, bytes, count); });
        if (written > 0) return {written, static_cast<std::uint32_t>(written)};
        return {written, std::nullopt};
    }
    std::uint32_t ReadSome(std::uint8_t* buffer, std::uint32_t count) override {
        return static_cast<std::uint32_t>(std::max(
            0, Call([&](std::uint32_t handle) { return ReadLpt(handle, buffer, count); })));
    }
    const char* WriteCall() const override { return "WriteLpt"; }
};

class UsbPort final : public PrinterPort {
  public:
    UsbPort(std::uint32_t handle, milliseconds timeout)
        : PrinterPort(PortKind::Usb, handle, timeout) {}
    ~UsbPort() override {
        Close([](std::uint32_t handle) { CloseUsb(handle); });
    }

  protected:
    // The result is a byte count or the platform's error number: only a whole piece is sure.
    WriteResult WriteSome(const std::uint8_t* bytes, std::uint32_t count) override {
        const std::int32_t written =
            Call([&](std::uint32_t handle) { return WriteUsb(handle, bytes, count); });
        // With a piece of 4096 bytes only the result 4096 counts as taken. A result of 31 may be a
        // count or an error number, so it is reported as a failure and the rest is not sent.
        if (written == static_cast<std::int32_t>(count)) return {written, count};
        return {written, std::nullopt};
    }
    std::uint32_t ReadSome(std::uint8_t* buffer, std::uint32_t count) override {
        return static_cast<std::uint32_t>(std::max(
            0, Call([&](std::uint32_t handle) { return ReadUsb(handle, buffer, count); })));
    }
    const char* WriteCall() const override { return "WriteUsb"; }
};

// The handle, or the open call's failure naming the port, and for a device what the system
// says of it.
std::uint32_t Opened(const PortAddress& address, const char* call, std::int32_t result) {
    // Every open call here reports success with a value above zero, so one test serves them all.
    if (result > 0) return static_cast<std::uint32_t>(result);
    std::string failure = "cannot open " + address.text + ": " + CallFailure(call, result).what();
    if (address.kind == PortKind::Com || address.kind == PortKind::Lpt) {
        const std::string problem = tools::DeviceOpenProblem(address.name);
        if (!problem.empty()) failure += "; " + problem;
    }
    throw PrinterFailure(failure);
}

}  // namespace

std::unique_ptr<PrinterPort> PrinterPort::Open(const PortAddress& address, milliseconds timeout) {
    // Held from the open call until the constructor has registered the handle with PortHandles.
    // Without it, closing another port of this kind could move the handle before anyone follows
    // it.
    const auto still = PortHandles::HoldStill(address.kind);
    switch (address.kind) {
        case PortKind::Net: {
            // Used only for its check: the returned number is dropped, and a failure throws before
            // there is anything to stop.
            Opened(address, "InitNetSev", InitNetSev());
            const std::int32_t handle = ConnectNetPort(address.ip, address.port,
                                                       static_cast<std::uint32_t>(timeout.count()));
            // No NetPort exists yet whose destructor would stop the sockets layer, so it is
            // stopped here before Opened throws.
            if (handle <= 0) CloseNetServ();
            return std::make_unique<NetPort>(Opened(address, "ConnectNetPort", handle), timeout);
        }
        case PortKind::Com: {
            // DTR on, as a printer on a cable expects.
            const std::int32_t handle =
                OpenComW(address.name.c_str(), address.baudRate, address.parity, address.byteSize,
                         1, address.stopBits);
            return std::make_unique<ComPort>(Opened(address, "OpenComW", handle), timeout);
        }
        case PortKind::Lpt:
            return std::make_unique<LptPort>(
                Opened(address, "OpenLptW", OpenLptW(address.name.c_str())), timeout);
        case PortKind::Usb:
            if (!address.vendorId)
                return std::make_unique<UsbPort>(Opened(address, "OpenUsb", OpenUsb()), timeout);
            // An address with a vendor ID must have a product ID as well, as both are
            // dereferenced.
            return std::make_unique<UsbPort>(
                Opened(address, "OpenUsbEx", OpenUsbEx(*address.vendorId, *address.productId)),
                timeout);
    }
    throw UsageError("unknown port kind");
}

// The count and the boundaries start afresh together, so position 0 in both is the first byte sent
// after this call.
void PrinterPort::WatchStalls(StallWatcher& watcher) {
    watcher_ = &watcher;
    boundaries_.emplace();
    sent_ = 0;
}

bool PrinterPort::KeepWaiting(Clock::time_point lastProgress, int& stallChecks) {
    const auto stalledFor = std::chrono::duration_cast<milliseconds>(Clock::now() - lastProgress);
    // Without a watcher the time-out alone decides; with one, the time-out plays no part here.
    if (!watcher_) return stalledFor < timeout_;
    // The watcher is called once for each full second of the stall: at 999 ms the wait simply goes
    // on, at 1000 ms comes the first call, and the next is due at 2000 ms.
    if (stalledFor < StallCheck * (stallChecks + 1)) return true;
    ++stallChecks;
    return watcher_->Stalled(boundaries_->SafeAt(sent_), stalledFor);
}

void PrinterPort::Progressed(int& stallChecks) {
    // Resumed is paired with Stalled: a wait that ended within the first second was never
    // announced, so its end is not either.
    if (stallChecks > 0 && watcher_) watcher_->Resumed();
    stallChecks = 0;
}

void PrinterPort::WriteAll(std::span<const std::uint8_t> bytes,
                           const std::function<void(std::size_t)>& progress) {
    const std::size_t most = kind_ == PortKind::Net ? NetPieceBytes : PieceBytes;
    std::size_t written = 0;
    std::size_t followed = 0;  // of these bytes, given to the boundaries
    auto lastProgress = Clock::now();
    int stallChecks = 0;
    std::chrono::microseconds busyWait = FirstBusyWait;
    while (written < bytes.size()) {
        auto piece =
            static_cast<std::uint32_t>(std::min<std::size_t>(most, bytes.size() - written));
        // The boundaries are fed ahead of the write, as a cut can be chosen only in bytes they
        // have seen. `followed` keeps bytes from being fed twice when a piece is shortened or only
        // partly taken. Say 4096 bytes are fed and the cut falls at 4000: the next piece may reach
        // 8096, and only the bytes from 4096 on are added.
        if (boundaries_) {
            const std::size_t ahead = written + piece;
            if (ahead > followed) {
                boundaries_->Add(bytes.subspan(followed, ahead - followed));
                followed = ahead;
            }
            // Positions here count from WatchStalls, while `written` counts from the start of this
            // call, hence the subtraction. When no boundary is found the piece keeps its full
            // length and may end inside a command.
            if (const auto cut = boundaries_->LastSafeIn(sent_, sent_ + piece))
                piece = static_cast<std::uint32_t>(*cut - sent_);
        }
        const WriteResult result = WriteSome(bytes.data() + written, piece);
        if (result.taken) {
            // Limited to the piece, so that a larger reported count cannot carry `written` past
            // the end. A smaller one is normal, and the next round sends the rest.
            const std::uint32_t taken = std::min(*result.taken, piece);
            written += taken;
            sent_ += taken;
            // Starting the clock again makes the time-out a limit on each pause and not on the
            // job: with 5 seconds, a job of several minutes goes through if no pause lasts that
            // long.
            lastProgress = Clock::now();
            busyWait = FirstBusyWait;
            Progressed(stallChecks);
            if (progress) progress(written);
        } else if (result.busy && KeepWaiting(lastProgress, stallChecks)) {
            std::this_thread::sleep_for(busyWait);
            busyWait = std::min(busyWait * 2, LongestBusyWait);
        } else {
            throw CallFailure(WriteCall(), result.code);
        }
    }
}

std::size_t PrinterPort::ReadWithin(std::span<std::uint8_t> buffer, milliseconds wait) {
    const auto deadline = Clock::now() + wait;
    // Reads at least once, even with a wait of 0. The deadline is checked only between reads, so a
    // read that waits by itself can end after it.
    do {
        const std::uint32_t got =
            ReadSome(buffer.data(),
                     static_cast<std::uint32_t>(std::min<std::size_t>(buffer.size(), PieceBytes)));
        // Returns whatever the first successful read gave, which may be less than the buffer
        // holds; a caller that needs an exact count must call again.
        if (got > 0) return got;
        // Serial and parallel reads wait by themselves; a network read returns at once.
        if (kind_ == PortKind::Net) std::this_thread::sleep_for(PollInterval);
    } while (Clock::now() < deadline);
    return 0;
}

std::int32_t PrinterPort::RetryWhileBusy(std::span<const std::uint8_t> sends,
                                         const std::function<std::int32_t()>& send) {
    const auto started = Clock::now();
    int stallChecks = 0;
    std::int32_t result = send();
    // The whole call is repeated, which relies on -1 meaning that nothing was taken; otherwise
    // data would print twice. The other port kinds get a single attempt.
    while (kind_ == PortKind::Net && result == -1 && KeepWaiting(started, stallChecks)) {
        std::this_thread::sleep_for(PollInterval);
        result = send();
    }
    if (result > 0) {
        Progressed(stallChecks);
        if (boundaries_) {
            boundaries_->Add(sends);
            // Adds the size the boundaries were given, not the bytes on the wire: a character that
            // is converted to two bytes counts as one in both, so the positions still agree. A
            // failed call changes neither.
            sent_ += sends.size();
        }
    }
    return result;
}

}  // namespace mox::print
