/*
 * Asks ports whether a printer is behind them and turns each result, good or bad, into a Finding.
 * USB and local ports go through AskAddress, which opens, asks and releases one port at a time;
 * the network scan opens all its connections on several threads first and then calls AskOpened on
 * each. Both ways meet in AskOpenPort, where one status byte decides whether there is a printer
 * before anything else is asked. A PrinterFailure is caught close to the port it came from and its
 * text becomes the note, except for network addresses that refuse the connection, which leave no
 * finding.
 */
#include "moxprint/Discovery.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include "moxprint/Failures.h"
#include "moxprint/PrinterConditions.h"
#include "moxprint/PrinterPort.h"
#include "moxprint/PrinterQuestions.h"
#include "moxprint/StatusReport.h"

namespace mox::print {
namespace {

using std::chrono::milliseconds;

constexpr std::uint8_t PrinterStatus = 1;
// GS I n asked, a byte each: model ID, type ID, ROM version.
constexpr std::uint8_t ByteIds[] = {1, 2, 3};
// Asked when the model's name came: maker, firmware, serial number.
constexpr std::uint8_t MoreTextIds[] = {MakerNameId, FirmwareId, SerialNumberId};
// Stored in front of each text answer, with a zero byte after it. Even an empty text is therefore
// two bytes long, which is how the JSON output tells it from a byte ID, stored as a single byte.
constexpr char TextHeader = '_';

// Fills in whatever the printer answers; a question without an answer leaves no entry. The byte
// IDs and the texts are independent: a printer that gives no byte IDs is still asked for its model
// name.
void AskIds(Asker& ask, PrinterIdentity& identity) {
    for (const std::uint8_t n : ByteIds) {
        const auto byte = ask.Byte({Gs, 'I', n});
        // A printer without byte IDs gives none of them.
        if (!byte) break;
        identity.answers[n] = std::string(1, static_cast<char>(*byte));
    }
    const auto keep = [&](std::uint8_t n) {
        const auto text = ask.Text({Gs, 'I', n});
        if (text) identity.answers[n] = TextHeader + *text + '\0';
        return text.has_value();
    };
    // Each unanswered question costs a full wait, so a printer that does not give its model name
    // is not asked for the other three texts.
    if (!keep(ModelNameId)) return;
    for (const std::uint8_t n : MoreTextIds) keep(n);
}

// Nothing when the port answers DLE EOT 1 with no status byte.
std::optional<Finding> AskOpenPort(PrinterPort& port, const std::string& to, milliseconds wait) {
    Asker ask(port, wait);
    const auto status = ask.Byte({Dle, Eot, PrinterStatus});
    // A byte that lacks the form of a status byte counts as no answer. On a serial line this
    // matters at the wrong rate, where garbled bytes may arrive: AskSerial then moves on to the
    // next rate.
    if (!status || !IsStatusByte(*status)) return std::nullopt;
    Finding finding;
    finding.kind = port.Kind();
    finding.to = to;
    finding.status = AskStatus(port, wait);
    // A stopped printer takes GS I only once it prints again.
    if (finding.status && (finding.status->conditions & MOX_CONDITION_ONLINE) == 0)
        finding.note = "offline: its model was not asked";
    else
        AskIds(ask, finding.identity);
    return finding;
}

// Builds the finding for a port without a usable answer, including those that were asked and
// stayed silent. Identity and status stay empty.
Finding NotAsked(Outcome outcome, PortKind kind, const std::string& to, std::string note) {
    Finding finding;
    finding.outcome = outcome;
    finding.kind = kind;
    finding.to = to;
    finding.note = std::move(note);
    return finding;
}

// The printer on an open port, or a silent port with what it did instead.
Finding AskOpened(PrinterPort& port, const std::string& to, milliseconds wait,
                  const char* silence) {
    // A failure while asking is kept apart from a failure to open: the port did open, so it is
    // Silent, with the failure's text in place of the caller's words.
    try {
        if (auto found = AskOpenPort(port, to, wait)) return *found;
    } catch (const PrinterFailure& failure) {
        return NotAsked(Outcome::Silent, port.Kind(), to, failure.what());
    }
    return NotAsked(Outcome::Silent, port.Kind(), to, silence);
}

// The printer on `address`, or what stood in the way.
Finding AskAddress(const PortAddress& address, milliseconds timeout, milliseconds wait,
                   const char* silence) {
    std::unique_ptr<PrinterPort> port;
    try {
        port = PrinterPort::Open(address, timeout);
    } catch (const PrinterFailure& failure) {
        return NotAsked(Outcome::NotOpened, address.kind, address.text, failure.what());
    }
    // The port is owned by this function and released on return, so AskSerial can open the same
    // device again at another rate.
    return AskOpened(*port, address.text, wait, silence);
}

PortAddress NetAddress(std::uint32_t ip, std::uint16_t port) {
    PortAddress address;
    address.kind = PortKind::Net;
    address.ip = ip;
    address.port = port;
    address.text = "net:" + FormatIpv4(ip) + ":" + std::to_string(port);
    return address;
}

// task(0) to task(count - 1), on at most `threads` threads at once.
void OnThreads(std::size_t count, int threads, const std::function<void(std::size_t)>& task) {
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        for (std::size_t i; (i = next++) < count;) task(i);
    };
    std::vector<std::thread> workers;
    const std::size_t most =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(1, threads)), count);
    for (std::size_t t = 0; t < most; ++t) workers.emplace_back(work);
    // The workers use the counter and the task by reference, so they must all have ended before
    // this function returns.
    for (auto& worker : workers) worker.join();
}

// Any outcome but Silent ends the search, so a port that cannot be opened is not tried at the
// remaining rates. A printer set to 19200 is missed at 9600 and returned from the second round. If
// no rate works, the note lists them: "answered no status at 9600 19200 38400 115200 baud".
std::optional<Finding> AskSerial(const std::string& name, milliseconds wait) {
    std::string silence = "answered no status at";
    for (const std::uint32_t rate : SerialRates) {
        PortAddress address = ParsePortAddress("com:" + name + ":" + std::to_string(rate));
        Finding finding = AskAddress(address, wait, wait, "");
        if (finding.outcome != Outcome::Silent) return finding;
        silence += " " + std::to_string(rate);
    }
    return NotAsked(Outcome::Silent, PortKind::Com, "com:" + name, silence + " baud");
}

std::optional<Finding> AskParallel(const std::string& name, milliseconds wait) {
    Finding finding = AskAddress(ParsePortAddress("lpt:" + name), wait, wait, "");
    if (finding.outcome != Outcome::Silent) return finding;
    // Silence proves less here than on a serial port, since a parallel port may have no way back,
    // so the port is listed as present rather than silent.
    return NotAsked(Outcome::StatusUnknown, PortKind::Lpt, finding.to,
                    "present; gives no status back");
}

}  // namespace

std::string ProfileName(const Finding& finding) {
    const profiles::PrinterProfile* profile = MatchProfile(finding.identity);
    return profile != nullptr ? std::string(profile->name) : "unknown";
}

std::string StatusInWords(const Finding& finding) {
    if (!finding.status) return "status unknown";
    const std::string troubles = Troubles(finding.status->conditions);
    return troubles.empty() ? "online" : troubles;
}

std::vector<Finding> AskUsbPrinters(const std::vector<tools::UsbInterface>& printers,
                                    milliseconds wait) {
    std::vector<Finding> findings;
    for (const tools::UsbInterface& usb : printers) {
        // The text is 4 + 4 + 1 + 4 = 13 characters and a closing zero, so 16 bytes are enough for
        // any pair of 16-bit IDs.
        char to[16];
        std::snprintf(to, sizeof to, "usb:%04X:%04X", usb.vendorId, usb.productId);
        Finding finding = AskAddress(ParsePortAddress(to), wait, wait, "answered no status");
        finding.vendorId = usb.vendorId;
        finding.productId = usb.productId;
        findings.push_back(std::move(finding));
    }
    return findings;
}

std::optional<Finding> AskLocalPort(const tools::LocalPort& port, milliseconds wait) {
    const PortKind kind = port.parallel ? PortKind::Lpt : PortKind::Com;
    const std::string to = (port.parallel ? "lpt:" : "com:") + port.name;
    // The state is looked at before any open, so a port in use is reported without being
    // disturbed. An absent port is worth a finding just when the user named it; otherwise every
    // unused name in the machine's list would show up.
    switch (tools::LookAtPort(port.name)) {
        case tools::PortState::Absent:
            if (!port.named) return std::nullopt;
            return NotAsked(Outcome::NotOpened, kind, to, "no device answers to this name");
        case tools::PortState::InUse:
            return NotAsked(Outcome::InUse, kind, to, "another program has it open");
        case tools::PortState::Refused:
            return NotAsked(Outcome::NotOpened, kind, to, "this user may not open it");
        case tools::PortState::Free:
            break;
    }
    return port.parallel ? AskParallel(port.name, wait) : AskSerial(port.name, wait);
}

std::vector<Finding> ScanNetwork(const NetScan& scan,
                                 const std::function<void(std::size_t done)>& progress) {
    // A handle is a position that a close moves for every thread: so all connections are made,
    // then all are asked, and only then closed, the newest first, which moves no other.
    std::vector<std::unique_ptr<PrinterPort>> ports(scan.addresses.size());
    std::mutex doneLock;
    std::size_t done = 0;
    OnThreads(scan.addresses.size(), scan.parallel, [&](std::size_t i) {
        try {
            // The vector has its full size before the threads start and each task writes its own
            // slot, so no lock is needed here. A failed connection leaves the slot null.
            ports[i] =
                PrinterPort::Open(NetAddress(scan.addresses[i], scan.port), scan.connectTimeout);
        } catch (const PrinterFailure&) {
            // No connection: nothing is there.
        }
        // The lock covers both the count and the call, so progress hears 1, 2, 3 and so on in
        // order and needs no lock of its own.
        const std::lock_guard lock(doneLock);
        if (progress) progress(++done);
    });
    // Results are kept by address index, so they come out in the order the addresses were given,
    // whichever thread finishes first.
    std::vector<std::optional<Finding>> found(ports.size());
    OnThreads(ports.size(), scan.parallel, [&](std::size_t i) {
        if (ports[i])
            found[i] = AskOpened(*ports[i], NetAddress(scan.addresses[i], scan.port).text,
                                 scan.wait, "took the connection but answered no status");
    });
    // Sorting breaks the match between ports[i] and scan.addresses[i], so it must come after the
    // asking. Empty slots count as handle 0 and sink to the end.
    std::sort(ports.begin(), ports.end(), [](const auto& a, const auto& b) {
        return (a ? a->Handle() : 0) > (b ? b->Handle() : 0);
    });
    ports.clear();
    std::vector<Finding> findings;
    for (auto& finding : found)
        if (finding) findings.push_back(std::move(*finding));
    return findings;
}

}  // namespace mox::print
