#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "PrinterProfiles.h"
#include "moxprint/CommandLine.h"
#include "moxprint/Commands.h"
#include "moxprint/ControlLines.h"
#include "moxprint/CutterDistance.h"
#include "moxprint/Failures.h"
#include "moxprint/PaperWidth.h"
#include "moxprint/PictureOutput.h"
#include "moxprint/PortAddress.h"
#include "moxprint/PrinterIdentity.h"
#include "moxprint/ProfileCodeTables.h"
#include "moxprint/ReceiptPresenter.h"
#include "moxprint/TerminalReceipt.h"
#include "moxprint/VirtualPrinter.h"
#include "platform/PseudoTerminal.h"
#include "platform/Sockets.h"

namespace mox::print {
namespace {

constexpr const char* Help =
    R"(Usage: moxprint serve [--listen HOST:PORT] [--pty] [--raw FILE] [--png DIR]
                     [--chars-per-line 32|42|48 | --paper 58|80]
                     [--max-clients N] [--idle-timeout S] [--stall-timeout S] [--paper-out]
                     [--cover-open] [--offline] [--model NAME] [--firmware VERSION]
                     [--kanji shift-jis|gb18030|big5] [--marks] [--buffer BYTES]
                     [--speed MM_PER_S] [--paper-length MM] [--control -|PATH]
                     [--profile NAME]

The virtual printer. It takes jobs on TCP, as a network printer does, answers the status requests
DLE EOT n, GS r n, GS I n and GS a n as a printer in its condition would, and shows each job as a
receipt: text in the selected code table, font, styles and alignment, feeds, cuts, boxes for
images, barcodes and 2D codes, and anything it does not know as hex. It answers GS ( H 48 (the
process ID) once everything received before it has printed. It runs until stopped (Ctrl+C).

Like a printer, it stops where it is when the paper runs out, the cover opens, it is taken
offline or an error happens, keeps what it received, still answers DLE EOT n, sends the
automatic status to clients that turned it on (GS a), and goes on from where it stopped once it
can print again. DLE ENQ 1 clears a cutter error; DLE ENQ 2 also drops what it has not printed.

  --listen HOST:PORT  where to take TCP connections (default 127.0.0.1:9100; port 0 takes any
                      free port)
  --pty               also make a pseudo-terminal pair and take jobs on it; print to it with
                      --to com:DEVICE or --to lpt:DEVICE (not on Windows)
  --raw FILE          keep every byte received in FILE
  --png DIR           also draw each job as a picture of the printed receipt, DIR/job-N.png
                      (N counts the jobs from 1; the folder is made if missing; not in the
                      Windows build); a job taller than 32000 rows goes on in
                      DIR/job-N-2.png, DIR/job-N-3.png, ...
  --chars-per-line N  the Font A characters a line of the paper holds: 32, 42 or 48 (default
                      48; --width N, its old name, works until the next release)
  --paper MM          the same by the paper's width: 80 (48 characters) or 58 (32)
  --max-clients N     connections served at once; more are closed at once (default 64)
  --idle-timeout S    close a connection that sends nothing, or takes none of its answers,
                      for S seconds (default 60)
  --stall-timeout S   close a connection whose job stands unfinished for S seconds, however
                      it trickles on: a command begun and not ended, or text that waits for
                      its line's end (default 20); so that clients that send a byte now and
                      then cannot hold every place. What it sent is printed as on any close
  --paper-out         report the paper out, and the printer offline for it
  --cover-open        report the cover open, and the printer offline for it
  --offline           report the printer offline
                      (these three are only how it starts: --control changes them)
  --buffer BYTES      what a connection may have received and not printed while it prints
                      (default 4096); it reads no more until there is room
  --speed MM_PER_S    print this many millimetres of paper a second (default: at once)
  --paper-length MM   the roll runs out after this much paper ("paper in" puts in a new one)
  --control -|PATH    take control lines on standard input (-, answered on standard output) or
                      on a Unix socket made at PATH (not in the Windows build, which takes -
                      only). One change a line, answered "ok" or "error: ...": paper out, paper
                      in, cover open, cover closed, offline, online, error (unrecoverable: it
                      lasts until serve is restarted), cutter error (DLE ENQ 1 or 2 clears it)
  --model NAME        the model name GS I 67 answers (default "MOX-T80 virtual")
  --firmware VERSION  the firmware version GS I 65 answers (default "1.00")
  --profile NAME      print as this printer profile's model (moxprint profiles lists them): the
                      code tables its ESC t n selects, its Kanji text unless --kanji says, and
                      its GS I answers (its maker and model at least; --model still names the
                      model) and its knife's distance above the print line (default: the virtual
                      printer's own tables and answers, and 10 mm): a cut with less fed since the
                      last print goes through it, which the receipt notes and the picture marks in
                      red
  --kanji ENCODING    the double-byte text of Kanji mode (FS &): shift-jis (default; JIS after
                      FS C 0), gb18030 or big5
  --marks             where standard output is no terminal, show bold, underline and reverse
                      as **bold**, _underline_ and ==reverse==

Terminal colours follow NO_COLOR and TERM=dumb.

Exit status: 1 the port could not be opened, 2 the command line was wrong.
)";

constexpr KnownOption Known[] = {
    {"--listen", true},       {"--pty", false},           {"--raw", true},
    {"--png", true},          {"--chars-per-line", true}, {"--paper", true},
    {"--width", true},        {"--max-clients", true},    {"--idle-timeout", true},
    {"--paper-out", false},   {"--cover-open", false},    {"--offline", false},
    {"--model", true},        {"--firmware", true},       {"--kanji", true},
    {"--marks", false},       {"--buffer", true},         {"--speed", true},
    {"--paper-length", true}, {"--control", true},        {"--profile", true},
    {"--stall-timeout", true}};

constexpr std::uint32_t Loopback = 0x7F000001;
constexpr std::uint16_t PrinterPort = 9100;
constexpr int DefaultMaxClients = 64;
constexpr int DefaultIdleSeconds = 60;
constexpr int DefaultStallSeconds = 20;
constexpr std::int64_t DefaultBufferBytes = 4096;
constexpr std::int64_t MinBufferBytes = 16;
constexpr std::int64_t MaxBufferBytes = std::int64_t{16} << 20;
constexpr std::int64_t MaxSpeed = 10000;
constexpr std::int64_t MaxPaperLengthMm = 10'000'000;
// Control connections served at once; more are closed at once.
constexpr int MaxControlClients = 8;
// Replies of GS I carry text up to a NUL.
constexpr std::size_t MaxIdText = 64;
// Descriptors kept for what is not a client: standard streams, the listener, the pseudo-terminal,
// the raw file, code page converters.
constexpr int SpareDescriptors = 32;
constexpr auto FirstAcceptBackOff = std::chrono::milliseconds(10);
constexpr auto LastAcceptBackOff = std::chrono::milliseconds(1000);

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

std::string IdText(const Options& options, const char* name, std::string fallback) {
    const auto text = options.Value(name);
    if (!text) return fallback;
    const bool printable =
        std::all_of(text->begin(), text->end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    if (text->empty() || text->size() > MaxIdText || !printable)
        throw UsageError(std::string(name) + " takes 1 to " + std::to_string(MaxIdText) +
                         " printable ASCII characters, not '" + *text + "'");
    return *text;
}

const profiles::PrinterProfile* ProfileOption(const Options& options) {
    const auto name = options.Value("--profile");
    if (!name) return nullptr;
    const profiles::PrinterProfile* profile = profiles::FindProfile(*name);
    if (profile == nullptr)
        throw UsageError("--profile " + *name + ": no such profile; moxprint profiles lists them");
    return profile;
}

escpos::KanjiEncoding KanjiOption(const Options& options, const profiles::PrinterProfile* profile) {
    const auto kanji = options.Value("--kanji");
    if (!kanji && profile != nullptr && !profile->kanjiEncodings.empty()) {
        const std::string_view first = profile->kanjiEncodings.front();
        if (first == "GB18030") return escpos::KanjiEncoding::Gb18030;
        if (first == "Big5") return escpos::KanjiEncoding::Big5;
    }
    if (!kanji || *kanji == "shift-jis") return escpos::KanjiEncoding::ShiftJis;
    if (*kanji == "gb18030") return escpos::KanjiEncoding::Gb18030;
    if (*kanji == "big5") return escpos::KanjiEncoding::Big5;
    throw UsageError("--kanji takes shift-jis, gb18030 or big5, not '" + *kanji + "'");
}

PrinterSettings Settings(const Options& options) {
    PrinterSettings settings;
    settings.columns = CharsPerLine(options);
    const profiles::PrinterProfile* profile = ProfileOption(options);
    settings.kanji = KanjiOption(options, profile);
    if (profile != nullptr) settings.codeTables = CodeTablesOf(*profile);
    settings.cutterDots = CutterDots(profile);
    settings.idleTimeout =
        std::chrono::seconds(options.Number("--idle-timeout", 1, 24 * 3600, DefaultIdleSeconds));
    settings.stallTimeout =
        std::chrono::seconds(options.Number("--stall-timeout", 1, 24 * 3600, DefaultStallSeconds));
    settings.bufferBytes = static_cast<std::size_t>(
        options.Number("--buffer", MinBufferBytes, MaxBufferBytes, DefaultBufferBytes));
    // Whatever the buffer, a printer that cannot print still holds a few MiB.
    settings.holdBytes = std::max(settings.holdBytes, settings.bufferBytes);
    settings.speedMmPerS = static_cast<double>(options.Number("--speed", 1, MaxSpeed, 0));
    settings.paperLengthMm =
        static_cast<std::uint64_t>(options.Number("--paper-length", 1, MaxPaperLengthMm, 0));
    escpos::PrinterCondition& condition = settings.condition;
    condition.paperOut = options.Has("--paper-out");
    condition.coverOpen = options.Has("--cover-open");
    condition.offline = options.Has("--offline");
    if (profile != nullptr) {
        // GS I answers as the profile's model would give them; a profile that lists none still
        // names its maker and model.
        condition.maker = profile->maker;
        condition.model = profile->model;
        for (const profiles::IdAnswer& answer : profile->idAnswers)
            condition.idAnswers[answer.n] = std::string(answer.bytes);
    }
    if (options.Has("--model")) {
        condition.model = IdText(options, "--model", condition.model);
        condition.idAnswers.erase(ModelNameId);
    }
    condition.firmware = IdText(options, "--firmware", condition.firmware);
    static constexpr const char* Fonts[] = {"KANJI JAPANESE", "CHINA GB18030", "TAIWAN BIG-5"};
    condition.fonts = Fonts[static_cast<int>(settings.kanji)];
    return settings;
}

// What the threads that serve channels share; it lives as long as the last of them.
struct Printer {
    Printer(PrinterSettings settings, StyleShown shown, std::optional<PictureFiles> pictures)
        : receipt(settings.columns, shown),
          printer(std::move(settings), receipt, &raw, std::move(pictures)) {}
    TerminalReceipt receipt;
    RawRecorder raw;
    VirtualPrinter printer;
    std::atomic<int> clients = 0;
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

// Whatever a client sends, its end is its own: the server and the other jobs go on.
void ServeGuarded(Printer& shared, tools::Channel& channel, const std::string& source,
                  bool pauseEndsJob) {
    try {
        shared.printer.Serve(channel, source, pauseEndsJob);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "moxprint serve: the job from %s ended: %s\n", source.c_str(),
                     e.what());
    }
}

// The control lines of --control: standard input, or each client of a local socket.
void StartControl(const std::shared_ptr<Printer>& shared, const std::string& where) {
    if (where == "-") {
        std::thread([shared] { ServeControlStream(stdin, stdout, shared->printer); }).detach();
        return;
    }
    std::string error;
    std::shared_ptr<tools::LocalListener> listener = tools::ListenLocal(where, error);
    if (!listener) throw UsageError("--control " + where + ": " + error + "; or use --control -");
    std::printf("moxprint serve: control lines taken on %s\n", where.c_str());
    std::thread([shared, listener] {
        auto clients = std::make_shared<std::atomic<int>>(0);
        while (std::shared_ptr<tools::Channel> client = listener->Accept()) {
            if (*clients >= MaxControlClients) continue;
            ++*clients;
            try {
                std::thread([shared, client, clients] {
                    ServeControlChannel(*client, shared->printer);
                    --*clients;
                }).detach();
            } catch (const std::exception&) {
                --*clients;
            }
        }
    }).detach();
}

}  // namespace

int RunServe(const Arguments& args) {
    const Options options("serve", args, Known);
    if (options.HelpAsked()) {
        std::fputs(Help, stdout);
        return ExitSuccess;
    }
    PrinterSettings settings = Settings(options);
    const int columns = settings.columns;
    int maxClients =
        static_cast<int>(options.Number("--max-clients", 1, 100000, DefaultMaxClients));
    // Clients beyond the descriptors are refused rather than left to exhaust them.
    if (const auto limit = tools::DescriptorLimit();
        limit && maxClients > *limit - SpareDescriptors) {
        maxClients = std::max(1, *limit - SpareDescriptors);
        std::printf("moxprint serve: at most %d clients at once, for a limit of %d descriptors\n",
                    maxClients, *limit);
    }
    const ListenAddress listen =
        options.Has("--listen") ? ParseListen(*options.Value("--listen")) : ListenAddress{};
    std::optional<PictureFiles> pictures;
    if (const auto folder = options.Value("--png")) pictures = PictureFolder(*folder, columns);
    const auto shared = std::make_shared<Printer>(
        std::move(settings), ChooseStyles(options.Has("--marks")), std::move(pictures));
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
    tools::ListenError listenError;
    const auto listener = tools::ListenTcp(listen.ip, listen.port, listenError);
    if (!listener) {
        const std::string address = FormatIpv4(listen.ip);
        throw PrinterFailure("cannot listen on " + address + ":" + std::to_string(listen.port) +
                             " (" + listenError.reason + "); " +
                             (listenError.addressUnavailable
                                  ? address +
                                        " is no address of this machine: give one of its own, e.g. "
                                        "--listen 127.0.0.1:" +
                                        std::to_string(listen.port)
                                  : "choose another port, e.g. --listen " + address + ":0"));
    }
    if (const auto control = options.Value("--control")) StartControl(shared, *control);
    std::printf("moxprint serve: virtual printer of %d columns ready on net:%s:%u\n", columns,
                FormatIpv4(listen.ip).c_str(), listener->Port());
    if (pty) {
        std::printf("moxprint serve: virtual printer ready on com:%s (or lpt:%s)\n",
                    pty->DeviceName().c_str(), pty->DeviceName().c_str());
        std::thread([shared, pty] {
            ServeGuarded(*shared, *pty, pty->DeviceName(), true);
        }).detach();
    }
    std::fflush(stdout);
    auto backOff = FirstAcceptBackOff;
    for (;;) {
        std::shared_ptr<tools::TcpConnection> connection = listener->Accept(error);
        if (!connection) {
            // Out of descriptors or a connection given up: later ones may still be taken.
            std::fprintf(stderr, "moxprint serve: cannot take a connection (%s); trying again\n",
                         error.c_str());
            std::this_thread::sleep_for(backOff);
            backOff = std::min(backOff * 2, LastAcceptBackOff);
            continue;
        }
        backOff = FirstAcceptBackOff;
        if (shared->clients >= maxClients) {
            std::fprintf(stderr,
                         "moxprint serve: refused %s: %d clients are connected (--max-clients)\n",
                         connection->Peer().c_str(), maxClients);
            continue;
        }
        ++shared->clients;
        try {
            std::thread([shared, connection] {
                ServeGuarded(*shared, *connection, connection->Peer(), false);
                --shared->clients;
            }).detach();
        } catch (const std::exception& e) {
            // Out of threads or memory for now: this client is turned away, the server goes on.
            --shared->clients;
            std::fprintf(stderr, "moxprint serve: refused %s: %s\n", connection->Peer().c_str(),
                         e.what());
        }
    }
}

}  // namespace mox::print
