#include <cstdio>
#include <string>

#include "moxprint/CommandLine.h"
#include "moxprint/Commands.h"
#include "moxprint/Failures.h"
#include "moxprint/JobConfirmation.h"
#include "moxprint/PrintJob.h"
#include "moxprint/PrinterPort.h"
#include "moxprint/TroubleWait.h"

namespace mox::print {
namespace {

constexpr const char* Help =
    R"(Usage: moxprint print --to PORT ITEM... [SETTING...]

Sends one job to a printer through MoxPrinterDll: the items in the order given, through one
connection. Everything is read and checked before the printer is opened.

  --to PORT          net:HOST[:PORT]        a network printer; port 9100 when left out
                     com:NAME[:BAUD[:8N1]]  a serial port: com:COM3:9600, com:/dev/ttyUSB0:19200:8N1
                     lpt:NAME               a parallel port: lpt:LPT1, lpt:/dev/usb/lp0
                     usb[:VID:PID]          the first USB printer of a vendor the library knows,
                                            or the USB device with these hex IDs: usb:0416:5011
  --timeout MS       how long to wait for a network printer to connect or take bytes (default
                     3000), and with --confirm for the printer to say it printed (default 10000)
  --confirm          once everything is sent, ask the printer whether it printed it all (GS ( H)
                     and say "printed", or why not; not on lpt:, which reads nothing back
  --wait SECONDS     how long to wait for a person to fix what stops the printer (default 300; 0
                     turns waiting off): when the printer takes nothing for a second, moxprint
                     asks its status where the bytes sent so far end between whole commands, and
                     while it reports paper out, the cover open, offline or a cutter error, says
                     so once, keeps the connection and goes on when the printer takes bytes
                     again; nothing is sent twice. With --confirm, a job not printed for such a
                     reason is waited out the same way and confirmed again

Items, each as often as wanted:
  --text T           text to print (SendStringW), converted to the code page
  --text-file F      the same, read from a UTF-8 file
  --hex H            bytes as hex text (SendHexByStringA): --hex "1B 40 1B 61 01"
  --file RAW         a file of bytes, sent as it is, read in pieces while it is sent
  --image F          a PNG or JPEG picture, as a raster bit image (GS v 0)
  --qr T             a QR code of the text, with the printer's own QR command (GS ( k)
  --barcode TYPE:DATA  a barcode (GS k): UPC-A, UPC-E, EAN13, EAN8, CODE39, ITF, CODABAR, CODE93
                     or CODE128, e.g. --barcode EAN13:400638133393 (check digits are computed)
  --drawer [2|5]     open the cash drawer on pin 2 (the default) or 5 (ESC p)
  --feed N           N line feeds (SendCmd_LineFeed), 1 to 100
  --cut full|partial cut the paper (SendCmd_CutPaper)

Settings, for the whole job:
  --codepage N       the Windows code page the text is converted to (default 437); one that has an
                     ESC/POS code table (437, 850, 852, 858, 866, 1252, ...) is also selected on the
                     printer with ESC t first. A character the code page cannot show is named on
                     standard error
  --strict           refuse, with exit status 1, a text with characters its code page cannot show
  --paper 80|58      the paper width for images: 576 dots for 80 mm (the default), 384 for 58 mm
  --width-dots N     the paper width in dots instead; a wider image is scaled down to it
  --dither floyd-steinberg|threshold
                     how images become black and white dots (default floyd-steinberg);
                     transparent pixels are white
  --qr-size N        QR module size in dots, 1 to 16 (default 6)
  --qr-ecc L|M|Q|H   QR error correction level (default M)
  --qr-image         send QR codes as raster images, for printers without the QR command
  --barcode-height N barcode height in dots, 1 to 255 (GS h)
  --barcode-width N  barcode module width, 2 to 6 (GS w)
  --hri none|above|below|both
                     where the barcode's digits are printed (GS H)

Example: moxprint print --to net:192.168.1.100 --image logo.png --text "Thank you\n"
                       --qr https://example.com/r/42 --feed 3 --cut partial

Exit status: 0 sent (with --confirm: printed), 1 the printer or port failed (with the library's
result) or --strict refused the text, 2 the command line was wrong (nothing was sent), and:
  3  not printed: paper out, cover open, offline or a cutter error, still there after --wait
  4  not printed: an unrecoverable error (it also ends a job that is being sent)
  5  unknown: the printer did not answer (--confirm)
  6  unknown: the connection was lost (--confirm)
  7  the printer does not confirm printing: it answers status but not the process ID (--confirm)
)";

constexpr KnownOption Known[] = {
    {"--to", true},
    {"--timeout", true},
    {"--confirm", false},
    {"--wait", true},
    {"--text", true},
    {"--text-file", true},
    {"--hex", true},
    {"--file", true},
    {"--image", true},
    {"--qr", true},
    {"--barcode", true},
    {"--drawer", true, true},
    {"--feed", true},
    {"--cut", true},
    {"--codepage", true},
    {"--strict", false},
    {"--paper", true},
    {"--width-dots", true},
    {"--dither", true},
    {"--qr-size", true},
    {"--qr-ecc", true},
    {"--qr-image", false},
    {"--barcode-height", true},
    {"--barcode-width", true},
    {"--hri", true},
};

// Printing a long receipt takes longer than connecting.
constexpr std::chrono::milliseconds DefaultConfirmTimeout{10000};
constexpr std::int64_t DefaultWaitSeconds = 300;

}  // namespace

int RunPrint(const Arguments& args) {
    const Options options("print", args, Known);
    if (options.HelpAsked()) {
        std::fputs(Help, stdout);
        return ExitSuccess;
    }
    const PortAddress address = PortAddressOption(options);
    const bool confirm = options.Has("--confirm");
    if (confirm && address.kind == PortKind::Lpt)
        throw UsageError(
            "--confirm reads the printer's answer, which a parallel port (lpt:) does not give "
            "back; print to net:, com: or usb: to confirm, or leave --confirm out");
    const std::chrono::seconds wait{options.Number("--wait", 0, 24 * 3600, DefaultWaitSeconds)};
    const PrintJob job(options);
    const std::chrono::milliseconds timeout{options.Number("--timeout", 1, 600000, 3000)};
    const auto confirmTimeout = options.Has("--timeout") ? timeout : DefaultConfirmTimeout;

    const auto port = PrinterPort::Open(address, timeout);
    TroubleWait waiting(*port, wait);
    const bool waits = wait.count() > 0 && port->ReadsBack();
    if (waits) port->WatchStalls(waiting);
    try {
        job.SendTo(*port);
        std::printf("moxprint: sent to %s: %s\n", address.text.c_str(), job.Summary().c_str());
        if (confirm) {
            std::fflush(stdout);
            ConfirmJob(*port, confirmTimeout, waits ? &waiting : nullptr);
            std::printf("moxprint: printed\n");
        }
    } catch (const JobOutcome& outcome) {
        std::fflush(stdout);
        std::fprintf(stderr, "moxprint: %s\n", outcome.what());
        return outcome.ExitStatus();
    }
    return ExitSuccess;
}

}  // namespace mox::print
