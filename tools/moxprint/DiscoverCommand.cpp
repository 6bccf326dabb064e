/*
 * Runs the discover command: it reads the options, asks the USB, local and network ports one kind
 * after the other, prints what came back and turns it into an exit status. RunDiscover gathers
 * everything in one vector of findings, in that order, and both forms of output walk the same
 * vector. A failure to list the USB devices becomes a finding too, so it does not stop the rest.
 * The network scan is spread over threads, which report their progress to a bar owned here.
 */
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "moxprint/CommandLine.h"
#include "moxprint/Commands.h"
#include "moxprint/Discovery.h"
#include "moxprint/DiscoveryReport.h"
#include "moxprint/Failures.h"
#include "moxprint/NetRange.h"
#include "moxprint/ProgressBar.h"
#include "moxprint/UsbListing.h"

namespace mox::print {
namespace {

// The defaults and limits in this text are written by hand, so a change to the constants below, to
// SerialRates or to the JSON keys has to be made here as well.
constexpr const char* Help =
    R"(Usage: moxprint discover [--net RANGE]... [--port N] [--timeout MS] [--parallel N]
                        [--serial PATH]... [--lpt PATH]... [--only-given] [--wait MS] [--json]

Finds the printers this machine reaches and says for each where it is (what moxprint print --to
takes), its maker and model as it reports them (GS I 66 and 67, and the model, type and ROM IDs
of GS I 1 to 3), the printer profile those answers match ("unknown" when none does; moxprint
profiles lists them) and its status in words (DLE EOT 1 to 4). It looks at:

  USB       the printer interfaces the library's discovery sees (as moxprint usb-list), each
            opened by its IDs, usb:VID:PID
  serial    this machine's serial ports (Linux: /dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM*;
            Windows: COM1 to COM256), each asked DLE EOT 1 at 9600, 19200, 38400 and 115200
            baud in that order, 8N1; found at the first rate a status byte comes back at
  parallel  this machine's parallel ports (Linux: /dev/lp*, /dev/usb/lp*; Windows: LPT1 to LPT9);
            one that gives nothing back is listed as present, status unknown
  network   only the addresses --net names, nothing without it, on port 9100 (--port)

A port another program has open (or holds the lock of) is listed as in use and left alone.

  --net RANGE     addresses to try: 192.168.1.0/24 (without its network and broadcast
                  addresses), 192.168.1.10-192.168.1.20, 192.168.1.10-20, 192.168.1.100 or a
                  host name, separated by commas; may be given again; at most 65536 in all
  --port N        the TCP port of the network printers (default 9100)
  --timeout MS    how long to wait for a network connection (default 1000)
  --parallel N    network connections under way at once (default 64, at most 1024)
  --serial PATH   also ask this serial port, such as a pseudo-terminal (may be given again)
  --lpt PATH      also ask this parallel port (may be given again)
  --only-given    ask only the ports --serial and --lpt name and the --net addresses, not this
                  machine's USB, serial and parallel ports
  --wait MS       how long to wait for each answer (default 500)
  --json          one JSON document for scripts: {"printers": [{"to", "kind", "maker", "model",
                  "profile", "status", "online", "raw", "ids" (GS I n: answer), and "vendorId",
                  "productId" for USB}], "inUse", "notOpened", "silent", "statusUnknown" (each
                  [{"to", "kind", "note"}])}

On a terminal a progress bar of the network scan is drawn on standard error.

Exit status: 0 a printer was found, 12 none was, 2 the command line was wrong.
)";

// The flag says whether the option takes a value: --only-given and --json stand alone, the others
// are followed by one.
constexpr KnownOption Known[] = {{"--net", true},         {"--port", true},   {"--timeout", true},
                                 {"--parallel", true},    {"--serial", true}, {"--lpt", true},
                                 {"--only-given", false}, {"--wait", true},   {"--json", false}};

// NetScan holds the same defaults for its own callers, but RunDiscover overwrites them all, so for
// this command these constants decide.
constexpr std::int64_t DefaultConnectMs = 1000;
constexpr std::int64_t DefaultParallel = 64;
constexpr std::int64_t MostParallel = 1024;
constexpr std::uint16_t RawPrinterPort = 9100;

// Ports named on the command line carry true in their last field, which makes AskLocalPort report
// them even when they are absent. The machine's own ports come first, then the named ones in the
// order given.
std::vector<tools::LocalPort> PortsToAsk(const Options& options) {
    std::vector<tools::LocalPort> ports;
    if (!options.Has("--only-given")) ports = tools::MachinePorts();
    for (const GivenOption& given : options.InOrder()) {
        if (given.name == "--serial") ports.push_back({given.value, false, true});
        if (given.name == "--lpt") ports.push_back({given.value, true, true});
    }
    return ports;
}

// A machine whose USB devices cannot be listed still has its other ports looked at.
std::vector<Finding> UsbFindings(std::chrono::milliseconds wait) {
    try {
        // A printer that fails to open or to answer is already turned into a finding by
        // AskAddress, so one bad printer does not lose the others. The catch below is for a
        // failure of the listing as a whole, and its finding has no IDs, just "usb".
        return AskUsbPrinters(UsbPrintersToAsk(ListUsb()), wait);
    } catch (const PrinterFailure& failure) {
        Finding finding;
        finding.outcome = Outcome::NotOpened;
        finding.kind = PortKind::Usb;
        finding.to = "usb";
        finding.note = failure.what();
        return {finding};
    }
}

// The bar can be captured by reference because ScanNetwork joins its threads before it returns.
// Update is called under a lock there, one thread at a time. The count rises as connection
// attempts end, so the bar is full before the connected addresses have been asked for their
// status.
std::vector<Finding> ScanWithBar(const NetScan& scan) {
    ProgressBar bar(scan.addresses.size(), 0);
    return ScanNetwork(scan, [&](std::size_t done) { bar.Update(done); });
}

}  // namespace

int RunDiscover(const Arguments& args) {
    const Options options("discover", args, Known);
    if (options.HelpAsked()) {
        std::fputs(Help, stdout);
        return ExitSuccess;
    }
    // All options are read before the first port is touched, so a value that is refused costs no
    // waiting and disturbs no printer.
    const std::chrono::milliseconds wait{options.Number("--wait", 1, 60000, DefaultAnswerWaitMs)};
    NetScan scan;
    for (const GivenOption& given : options.InOrder())
        if (given.name == "--net") AddNetAddresses(given.value, scan.addresses);
    // The bounds of 1 to 65535 are what make the narrowing to 16 bits lossless.
    scan.port = static_cast<std::uint16_t>(options.Number("--port", 1, 65535, RawPrinterPort));
    scan.connectTimeout =
        std::chrono::milliseconds(options.Number("--timeout", 1, 600000, DefaultConnectMs));
    scan.wait = wait;
    scan.parallel =
        static_cast<int>(options.Number("--parallel", 1, MostParallel, DefaultParallel));
    const std::vector<tools::LocalPort> ports = PortsToAsk(options);

    std::vector<Finding> findings;
    // --only-given drops the USB printers here and the machine's ports in PortsToAsk; the --net
    // addresses are scanned either way.
    if (!options.Has("--only-given")) findings = UsbFindings(wait);
    for (const tools::LocalPort& port : ports)
        if (auto finding = AskLocalPort(port, wait)) findings.push_back(std::move(*finding));
    // Without --net there is nothing to scan, and no bar is set up for a total of zero.
    if (!scan.addresses.empty()) {
        std::vector<Finding> net = ScanWithBar(scan);
        findings.insert(findings.end(), net.begin(), net.end());
    }

    if (options.Has("--json"))
        std::printf("%s\n", FindingsJson(findings).c_str());
    else
        PrintFindings(findings);
    // A printer that is offline still counts, since AskOpenPort leaves its outcome at Printer.
    // Ports that are silent, in use or of unknown status do not, so a run that finds just those
    // ends with ExitNothingFound.
    for (const Finding& finding : findings)
        if (finding.outcome == Outcome::Printer) return ExitSuccess;
    return ExitNothingFound;
}

}  // namespace mox::print
