#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "moxprint/CommandLine.h"
#include "moxprint/Commands.h"
#include "moxprint/Failures.h"
#include "moxprint/PaperWidth.h"
#include "moxprint/PictureOutput.h"
#include "moxprint/PortAddress.h"
#include "moxprint/TerminalReceipt.h"
#include "moxprint/VirtualPrinter.h"
#include "platform/PseudoTerminal.h"
#include "platform/Sockets.h"

namespace mox::print {
namespace {

constexpr const char* Help =
    R"(Usage: moxprint serve [--listen HOST:PORT] [--pty] [--raw FILE] [--png DIR] [--width 32|42|48]

The virtual printer. It takes jobs on TCP, as a network printer does, answers the status requests
DLE EOT n and GS r n as a healthy printer, and shows each job as a receipt: text in the selected
code table, styles, alignment, feeds, cuts, boxes for images, barcodes and 2D codes, and anything
it does not know as hex. It runs until stopped (Ctrl+C).

  --listen HOST:PORT  where to take TCP connections (default 127.0.0.1:9100; port 0 takes any
                      free port)
  --pty               also make a pseudo-terminal pair and take jobs on it; print to it with
                      --to com:DEVICE or --to lpt:DEVICE (not on Windows)
  --raw FILE          keep every byte received in FILE
  --png DIR           also draw each job as a picture of the printed receipt, DIR/job-N.png
                      (N counts the jobs from 1; the folder is made if missing; not in the
                      Windows build)
  --width N           the paper's width in characters: 32, 42 or 48 (default 48)

Exit status: 1 the port could not be opened, 2 the command line was wrong.
)";

constexpr KnownOption Known[] = {
    {"--listen", true}, {"--pty", false}, {"--raw", true}, {"--png", true}, {"--width", true}};

constexpr std::uint32_t Loopback = 0x7F000001;
constexpr std::uint16_t PrinterPort = 9100;

struct ListenAddress {
    std::uint32_t ip = Loopback;
    std::uint16_t port = PrinterPort;
};

ListenAddress ParseListen(const std::string& text) {
    const std::string example = "--listen HOST:PORT, e.g. --listen 127.0.0.1:9100";
    const std::size_t colon = text.rfind(':');
    const auto port =
        colon == std::string::npos ? std::nullopt : ParseNumber(text.substr(colon + 1), 0, 65535);
    if (!port) throw UsageError("--listen " + text + ": give a host and a port; type " + example);
    const auto ip = tools::ResolveIpv4(text.substr(0, colon));
    if (!ip) {
        throw UsageError("--listen " + text + ": no IPv4 address is known for " +
                         text.substr(0, colon) + "; type " + example);
    }
    return {*ip, static_cast<std::uint16_t>(*port)};
}

// What the threads that serve channels share; it lives as long as the last of them.
struct Printer {
    Printer(int columns, std::optional<PictureFiles> pictures)
        : receipt(columns), printer(columns, receipt, &raw, std::move(pictures)) {}
    TerminalReceipt receipt;
    RawRecorder raw;
    VirtualPrinter printer;
};

// Each job's picture as DIR/job-N.png.
PictureFiles PictureFolder(const std::string& folder, int columns) {
    RequirePictures("--png");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder))
        throw UsageError("--png " + folder + ": cannot make the folder (" + error.message() +
                         "); give a folder you can write to");
    const std::filesystem::path path(folder);
    return {PaperOfColumns(columns),
            [path](int job) { return (path / ("job-" + std::to_string(job) + ".png")).string(); }};
}

}  // namespace

int RunServe(const Arguments& args) {
    const Options options("serve", args, Known);
    if (options.HelpAsked()) {
        std::fputs(Help, stdout);
        return ExitSuccess;
    }
    const int columns = PaperWidth(options);
    const ListenAddress listen =
        options.Has("--listen") ? ParseListen(*options.Value("--listen")) : ListenAddress{};
    std::optional<PictureFiles> pictures;
    if (const auto folder = options.Value("--png")) pictures = PictureFolder(*folder, columns);
    const auto shared = std::make_shared<Printer>(columns, std::move(pictures));
    if (const auto raw = options.Value("--raw"); raw && !shared->raw.Open(*raw))
        throw UsageError("--raw " + *raw +
                         ": cannot make the file; give a path in a folder you "
                         "can write to");

    std::string error;
    std::shared_ptr<tools::PseudoTerminal> pty;
    if (options.Has("--pty")) {
        pty = tools::OpenPseudoTerminal(error);
        if (!pty) throw UsageError("--pty: " + error + "; use --listen alone");
    }
    const auto listener = tools::ListenTcp(listen.ip, listen.port, error);
    if (!listener) {
        throw PrinterFailure("cannot listen on " + FormatIpv4(listen.ip) + ":" +
                             std::to_string(listen.port) + " (" + error +
                             "); choose another port, e.g. --listen 127.0.0.1:0");
    }
    std::printf("moxprint serve: virtual printer of %d columns ready on net:%s:%u\n", columns,
                FormatIpv4(listen.ip).c_str(), listener->Port());
    if (pty) {
        std::printf("moxprint serve: virtual printer ready on com:%s (or lpt:%s)\n",
                    pty->DeviceName().c_str(), pty->DeviceName().c_str());
        std::thread([shared, pty] {
            shared->printer.Serve(*pty, pty->DeviceName(), true);
        }).detach();
    }
    std::fflush(stdout);
    while (std::shared_ptr<tools::TcpConnection> connection = listener->Accept()) {
        std::thread([shared, connection] {
            shared->printer.Serve(*connection, connection->Peer(), false);
        }).detach();
    }
    throw PrinterFailure("the virtual printer stopped taking connections");
}

}  // namespace mox::print
