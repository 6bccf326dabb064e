#include <cstdio>
#include <string>

#include "escpos/CodeTables.h"
#include "moxprint/CommandLine.h"
#include "moxprint/Commands.h"
#include "moxprint/Failures.h"
#include "moxprint/InputFiles.h"
#include "moxprint/PrinterData.h"
#include "moxprint/PrinterPort.h"
#include "moxprint/ProgressBar.h"
#include "moxprint/Utf16.h"

namespace mox::print {
namespace {

constexpr const char* Help =
    R"(Usage: moxprint print --to PORT [--text T | --text-file F | --hex H | --file RAW]
                      [--codepage N] [--feed N] [--cut full|partial] [--timeout MS]

Sends one job to a printer through MoxPrinterDll.

  --to PORT          net:HOST[:PORT]        a network printer; port 9100 when left out
                     com:NAME[:BAUD[:8N1]]  a serial port: com:COM3:9600, com:/dev/ttyUSB0:19200:8N1
                     lpt:NAME               a parallel port: lpt:LPT1, lpt:/dev/usb/lp0
                     usb[:VID:PID]          the first USB printer of a vendor the library knows,
                                            or the USB device with these hex IDs: usb:0416:5011
  --text T           text to print (SendStringW), converted to the code page
  --text-file F      the same, read from a UTF-8 file
  --hex H            bytes as hex text (SendHexByStringA): --hex "1B 40 1B 61 01"
  --file RAW         a file of bytes, written as it is
  --codepage N       the Windows code page the text is converted to (default 437); one that has an
                     ESC/POS code table (437, 850, 852, 858, 866, 1252, ...) is also selected on the
                     printer with ESC t first
  --feed N           line feeds after the job (SendCmd_LineFeed), 1 to 255
  --cut full|partial cut the paper at the end (SendCmd_CutPaper)
  --timeout MS       how long to wait for a network printer to connect or take bytes (default 3000)

Exit status: 0 sent, 1 the printer or port failed (with the library's result), 2 the command line
was wrong.
)";

constexpr KnownOption Known[] = {
    {"--to", true},   {"--text", true}, {"--text-file", true},
    {"--hex", true},  {"--file", true}, {"--codepage", true},
    {"--feed", true}, {"--cut", true},  {"--timeout", true},
};

constexpr std::uint32_t PowerOnCodePage = 437;

struct Job {
    std::optional<std::u16string> text;
    std::optional<std::string> hexText;
    std::optional<std::string> raw;
};

std::u16string TextFromUtf8(const std::string& option, const std::string& utf8) {
    auto text = Utf8ToUtf16(utf8);
    if (!text) throw UsageError(option + ": the text is not valid UTF-8; save it as UTF-8");
    return *text;
}

// Everything read and checked before any port is opened.
Job ReadJob(const Options& options) {
    int given = 0;
    for (const char* option : {"--text", "--text-file", "--hex", "--file"})
        given += options.Has(option) ? 1 : 0;
    if (given > 1) throw UsageError("give only one of --text, --text-file, --hex and --file");
    if (given == 0 && !options.Has("--feed") && !options.Has("--cut")) {
        throw UsageError(
            "nothing to print; give --text T, --text-file F, --hex H or --file RAW, e.g. "
            "--text \"Hello\"");
    }
    Job job;
    if (const auto text = options.Value("--text")) job.text = TextFromUtf8("--text", *text);
    if (const auto path = options.Value("--text-file"))
        job.text = TextFromUtf8("--text-file " + *path, ReadInputFile("--text-file", *path));
    job.hexText = options.Value("--hex");
    if (const auto path = options.Value("--file")) job.raw = ReadInputFile("--file", *path);
    return job;
}

std::optional<bool> PartialCut(const Options& options) {
    const auto cut = options.Value("--cut");
    if (!cut) return std::nullopt;
    if (*cut != "full" && *cut != "partial")
        throw UsageError("--cut takes full or partial, not '" + *cut + "'; type --cut partial");
    return *cut == "partial";
}

std::string TwoHexDigits(unsigned value) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", value & 0xFF);
    return digits;
}

}  // namespace

int RunPrint(const Arguments& args) {
    const Options options("print", args, Known);
    if (options.HelpAsked()) {
        std::fputs(Help, stdout);
        return ExitSuccess;
    }
    const PortAddress address = PortAddressOption(options);
    const Job job = ReadJob(options);
    const auto codePage =
        static_cast<std::uint32_t>(options.Number("--codepage", 1, 65535, PowerOnCodePage));
    const auto feed = static_cast<std::int32_t>(options.Number("--feed", 1, 255, 0));
    const std::optional<bool> partialCut = PartialCut(options);
    const std::chrono::milliseconds timeout{options.Number("--timeout", 1, 600000, 3000)};

    const auto port = PrinterPort::Open(address, timeout);
    std::string sent;
    if (options.Has("--codepage")) {
        if (const auto* table = escpos::CodeTableByCodePage(codePage)) {
            SendHexText(*port, "1B 74 " + TwoHexDigits(table->number));
            sent += "code table " + std::string(table->name) + ", ";
        }
    }
    if (job.text) {
        ProgressBar bar(job.text->size());
        SendText(*port, *job.text, codePage, [&](std::size_t units) { bar.Update(units); });
        sent += std::to_string(job.text->size()) + " characters of text in code page " +
                std::to_string(codePage) + ", ";
    }
    if (job.hexText) {
        SendHexText(*port, *job.hexText);
        sent += "hex text, ";
    }
    if (job.raw) {
        ProgressBar bar(job.raw->size());
        port->WriteAll({reinterpret_cast<const std::uint8_t*>(job.raw->data()), job.raw->size()},
                       [&](std::size_t done) { bar.Update(done); });
        sent += std::to_string(job.raw->size()) + " bytes, ";
    }
    if (feed > 0) {
        FeedLines(*port, feed);
        sent += std::to_string(feed) + " line feeds, ";
    }
    if (partialCut) {
        CutPaper(*port, *partialCut);
        sent += *partialCut ? "partial cut, " : "full cut, ";
    }
    sent.resize(sent.size() - 2);
    std::printf("moxprint: sent to %s: %s\n", address.text.c_str(), sent.c_str());
    return ExitSuccess;
}

}  // namespace mox::print
