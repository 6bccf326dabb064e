#include <algorithm>
#include <cstdio>
#include <mutex>
#include <thread>

#include "MoxPrinterDll.h"
#include "moxprint/CommandLine.h"
#include "moxprint/Commands.h"
#include "moxprint/Failures.h"
#include "moxprint/PaperWidth.h"
#include "moxprint/PictureOutput.h"
#include "moxprint/PortAddress.h"
#include "moxprint/ReceiptPresenter.h"
#include "moxprint/ResultMeanings.h"
#include "moxprint/StatusReport.h"
#include "moxprint/TerminalReceipt.h"
#include "moxprint/VirtualPrinter.h"
#include "platform/Sockets.h"
#include "platform/Terminal.h"

namespace mox::print {
namespace {

constexpr const char* Help =
    R"(Usage: moxprint demo [--chars-per-line 32|42|48 | --paper 58|80] [--png FILE]

Starts the virtual printer on a free loopback port inside moxprint, prints a sample receipt to it
through MoxPrinterDll (start-up, connect, hex commands for set-up and styles, UTF-16 text with
accents in code page 1252, line feeds, a partial cut, a status request, close, clean-up), then
shows each call with its result and the receipt as the virtual printer printed it, and draws
the receipt as a picture, moxprint-demo.png in the current folder. It needs no printer and no
network.

  --chars-per-line N  the characters a line of the paper holds: 32, 42 or 48 (default 48;
                      --width N, its old name, works until the next release)
  --paper MM          the same by the paper's width: 80 (48 characters) or 58 (32)
  --png FILE          draw the picture into FILE instead

Exit status: 0 every call did what it should, 1 a call failed.
)";

constexpr KnownOption Known[] = {
    {"--chars-per-line", true}, {"--paper", true}, {"--width", true}, {"--png", true}};
constexpr const char* DefaultPictureFile = "moxprint-demo.png";

constexpr std::uint32_t Loopback = 0x7F000001;
constexpr std::uint32_t ConnectTimeoutMs = 3000;
// Windows-1252: every Windows has it, and it has the euro sign.
constexpr std::uint32_t DemoCodePage = 1252;
constexpr std::chrono::milliseconds StatusWait{1000};

// The receipt the virtual printer printed, kept until the demo shows it.
class CollectedReceipt final : public ReceiptSink {
  public:
    void JobStarted(int, const std::string&) override {}
    void Printed(int, const std::vector<escpos::ReceiptLine>& lines) override {
        const std::lock_guard lock(mutex_);
        lines_.insert(lines_.end(), lines.begin(), lines.end());
    }
    void JobEnded(int, const JobSummary& summary) override {
        const std::lock_guard lock(mutex_);
        summary_ = summary;
    }
    std::vector<escpos::ReceiptLine> Lines() {
        const std::lock_guard lock(mutex_);
        return lines_;
    }
    JobSummary Summary() {
        const std::lock_guard lock(mutex_);
        return summary_;
    }

  private:
    std::mutex mutex_;
    std::vector<escpos::ReceiptLine> lines_;
    JobSummary summary_;
};

constexpr std::size_t CallColumns = 56;

bool StartsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

std::size_t Characters(const std::string& utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), StartsCharacter));
}

// UTF-8 text cut or padded to exactly `columns` characters.
std::string FitColumns(const std::string& text, std::size_t columns) {
    if (Characters(text) <= columns) return text + std::string(columns - Characters(text), ' ');
    std::string cut;
    std::size_t kept = 0;
    for (const char byte : text) {
        if (StartsCharacter(byte) && kept++ == columns - 4) break;
        cut += byte;
    }
    return cut + "...)";
}

// Each library call with its result, shown as it returns; the first that fails stops the
// receipt (the clean-up calls still run).
class CallLog {
  public:
    bool Failed() const { return failure_.has_value(); }
    const std::string& Failure() const { return *failure_; }

    std::int32_t Call(const std::string& call, const std::string& shown, std::int32_t result,
                      bool good, const std::string& note) {
        const std::string what = good ? note : ResultMeaning(call, result, MOX_KIND_NET);
        std::printf("  %s %6d  %s\n", FitColumns(shown, CallColumns).c_str(), result, what.c_str());
        if (!good && !failure_)
            failure_ = call + " returned " + std::to_string(result) + ": " + what;
        return result;
    }

  private:
    std::optional<std::string> failure_;
};

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string Hex(const std::string& bytes) {
    std::string hex;
    char digits[4];
    for (const char byte : bytes) {
        std::snprintf(digits, sizeof digits, hex.empty() ? "%02X" : " %02X",
                      static_cast<unsigned char>(byte));
        hex += digits;
    }
    return hex;
}

// GS ( k: QR model 2, 5-dot modules, error correction M, the data, print.
std::string QrCommands(const std::string& data) {
    const auto function = [](const std::string& body) {
        const std::size_t size = body.size();
        return std::string("\x1d(k", 3) + static_cast<char>(size & 0xFF) +
               static_cast<char>(size >> 8) + body;
    };
    return function(std::string("1A2\0", 4)) + function("1C\x05") + function("1E1") +
           function("1P0" + data) + function("1Q0");
}

// A row with its price at the right edge of the paper.
std::u16string Row(const std::u16string& item, const std::u16string& price, int columns) {
    const int gap = std::max(1, columns - static_cast<int>(item.size() + price.size()));
    return item + std::u16string(gap, u' ') + price + u"\n";
}

class DemoJob {
  public:
    DemoJob(CallLog& log, std::uint32_t handle, int columns)
        : log_(log), handle_(handle), columns_(columns) {}

    void Hex(const std::string& bytes, const std::string& note) {
        if (log_.Failed()) return;
        const std::string hex = print::Hex(bytes);
        const std::int32_t result = SendHexByStringA(MOX_KIND_NET, handle_, hex.c_str());
        log_.Call("SendHexByStringA", Shown("SendHexByStringA", Quoted(hex)), result,
                  result == static_cast<std::int32_t>(bytes.size()), note);
    }

    void Text(const std::u16string& text, const std::string& shown) {
        if (log_.Failed()) return;
        const std::int32_t result =
            SendStringW(MOX_KIND_NET, handle_, reinterpret_cast<const MoxWideChar*>(text.c_str()),
                        DemoCodePage);
        log_.Call("SendStringW", Shown("SendStringW", "L" + Quoted(shown) + ", 1252"), result,
                  result == static_cast<std::int32_t>(text.size()),
                  "bytes sent, converted to code page 1252");
    }

    void Feed(std::int32_t lines) {
        if (log_.Failed()) return;
        const std::int32_t result = SendCmd_LineFeed(MOX_KIND_NET, handle_, lines);
        log_.Call("SendCmd_LineFeed", Shown("SendCmd_LineFeed", std::to_string(lines)), result,
                  result == lines, "line feeds sent");
    }

    void Cut() {
        if (log_.Failed()) return;
        const std::int32_t result = SendCmd_CutPaper(MOX_KIND_NET, handle_, 1);
        log_.Call("SendCmd_CutPaper", Shown("SendCmd_CutPaper", "1"), result, result == 3,
                  "bytes sent: GS V 1, partial cut");
    }

    void AskStatus() {
        if (log_.Failed()) return;
        const char request[] = {0x10, 0x04, 0x01};
        const std::int32_t sent = WriteToNetPort(handle_, request, sizeof request);
        log_.Call("WriteToNetPort", "WriteToNetPort(" + std::to_string(handle_) + ", DLE EOT 1, 3)",
                  sent, sent == 3, "bytes sent: real-time status request");
        if (log_.Failed()) return;
        std::uint8_t reply = 0;
        std::int32_t got = -1;
        const auto deadline = std::chrono::steady_clock::now() + StatusWait;
        while ((got = ReadFromNetPort(handle_, &reply, 1)) == -1 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        char note[64];
        std::snprintf(note, sizeof note, "status byte 0x%02X: %s", reply,
                      DescribeStatus(1, reply).c_str());
        log_.Call("ReadFromNetPort", "ReadFromNetPort(" + std::to_string(handle_) + ", buffer, 1)",
                  got, got == 1 && IsStatusByte(reply), note);
    }

    void PrintReceipt() {
        Hex("\x1b@", "bytes sent: ESC @, initialize");
        Hex("\x1bt\x10", "bytes sent: ESC t 16, code table WPC1252");
        Hex("\x1b"
            "a\x01\x1d!\x11",
            "bytes sent: centred, double size");
        Text(u"MOX CAF\u00c9\n", "MOX CAFÉ\\n");
        Hex(std::string("\x1d!\0", 3), "bytes sent: normal size");
        Text(u"12 rue de la Cr\u00e8me, Lyon\n", "12 rue de la Crème, Lyon\\n");
        Feed(1);
        Hex(std::string("\x1b"
                        "a\0",
                        3),
            "bytes sent: left aligned");
        Text(Row(u"Caf\u00e9 cr\u00e8me  2 x 3,20", u"6,40 \u20ac", columns_) +
                 Row(u"Croissant au beurre", u"1,80 \u20ac", columns_) +
                 Row(u"Cr\u00e8me br\u00fbl\u00e9e", u"4,50 \u20ac", columns_),
             "Café crème  2 x 3,20 ...\\n");
        Hex("\x1b"
            "E\x01",
            "bytes sent: bold");
        Text(Row(u"TOTAL", u"12,70 \u20ac", columns_), "TOTAL   12,70 €\\n");
        Hex(std::string("\x1b"
                        "E\0\x1b"
                        "a\x01\x1b-\x01",
                        9),
            "bytes sent: centred, underlined");
        Text(u"Merci et \u00e0 bient\u00f4t !\n", "Merci et à bientôt !\\n");
        Hex(std::string("\x1b-\0", 3), "bytes sent: underline off");
        Hex(QrCommands("https://example.com/r/0042"), "bytes sent: QR code");
        Feed(3);
        Cut();
        AskStatus();
    }

  private:
    std::string Shown(const std::string& call, const std::string& last) const {
        return call + "(3, " + std::to_string(handle_) + ", " + last + ")";
    }

    CallLog& log_;
    std::uint32_t handle_;
    int columns_;
};

// The demo's picture file: --png, else the default one where this build draws pictures.
std::optional<PictureFiles> DemoPicture(const Options& options, int columns) {
    const auto file = options.Value("--png");
    if (file)
        RequirePictures("--png");
    else if (picture::PicturesUnavailable())
        return std::nullopt;
    const std::string path = file.value_or(DefaultPictureFile);
    return PictureFiles{PaperOfColumns(columns), [path](int) { return path; }};
}

void ShowReceipt(CollectedReceipt& receipt, int columns) {
    const JobSummary summary = receipt.Summary();
    std::printf(
        "\nThe receipt as the virtual printer printed it (%d columns, %s, %s answered):\n\n",
        columns, Counted(summary.bytes, "byte").c_str(),
        Counted(summary.statusReplies, "status request").c_str());
    const StyleShown shown = ChooseStyles(false);
    std::printf("  %s\n", PaperTop(columns).c_str());
    for (const escpos::ReceiptLine& line : receipt.Lines())
        std::printf("  %s\n", PaperLine(line, columns, shown).c_str());
    if (summary.pictureWritten)
        std::printf("\nThe picture of the receipt: %s\n", summary.picture.c_str());
    else if (const auto why = picture::PicturesUnavailable())
        std::printf("\nNo picture of the receipt: %s\n", why->c_str());
}

}  // namespace

int RunDemo(const Arguments& args) {
    const Options options("demo", args, Known);
    if (options.HelpAsked()) {
        std::fputs(Help, stdout);
        return ExitSuccess;
    }
    const int columns = CharsPerLine(options);
    tools::ListenError error;
    const auto listener = tools::ListenTcp(Loopback, 0, error);
    if (!listener) throw PrinterFailure("cannot start the virtual printer: " + error.reason);
    CollectedReceipt receipt;
    VirtualPrinter printer(columns, receipt, nullptr, DemoPicture(options, columns));
    std::thread server([&] {
        std::string acceptError;
        if (const auto connection = listener->Accept(acceptError))
            printer.Serve(*connection, connection->Peer(), false);
    });

    std::printf(
        "moxprint demo: a receipt through MoxPrinterDll to the virtual printer on "
        "net:127.0.0.1:%u\n\n",
        listener->Port());
    CallLog log;
    const std::int32_t started = InitNetSev();
    log.Call("InitNetSev", "InitNetSev()", started, started == 1, "the sockets layer started");
    std::int32_t handle = 0;
    if (!log.Failed()) {
        handle = ConnectNetPort(Loopback, listener->Port(), ConnectTimeoutMs);
        log.Call("ConnectNetPort",
                 "ConnectNetPort(0x7F000001, " + std::to_string(listener->Port()) + ", " +
                     std::to_string(ConnectTimeoutMs) + ")",
                 handle, handle > 0, "the handle of the new connection");
    }
    if (handle > 0) {
        const auto port = static_cast<std::uint32_t>(handle);
        DemoJob(log, port, columns).PrintReceipt();
        const std::int32_t closed = CloseNetPor(port);
        log.Call("CloseNetPor", "CloseNetPor(" + std::to_string(port) + ")", closed, closed == 1,
                 "the connection closed");
    } else {
        listener->Stop();
    }
    if (started == 1) {
        const std::int32_t stopped = CloseNetServ();
        log.Call("CloseNetServ", "CloseNetServ()", stopped, stopped == 1,
                 "the sockets layer stopped");
    }
    server.join();
    ShowReceipt(receipt, columns);
    if (log.Failed()) throw PrinterFailure(log.Failure());
    if (const JobSummary summary = receipt.Summary();
        !summary.picture.empty() && !summary.pictureWritten)
        throw PrinterFailure("the receipt was not drawn: " + summary.picture);
    return ExitSuccess;
}

}  // namespace mox::print
