#include <cstdio>
#include <string>

#include "moxprint/CommandLine.h"
#include "moxprint/Commands.h"
#include "moxprint/Failures.h"
#include "moxprint/JobDelivery.h"
#include "moxprint/PrintJob.h"
#include "moxprint/PrinterPort.h"

namespace mox::print {
namespace {

constexpr const char* Help =
    R"(Usage: moxprint print --to PORT ITEM... [LOOK...] [SETTING...]
       moxprint print --to PORT --job FILE.json [SETTING...]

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

Items, each as often as wanted, built into one receipt through MoxReceipt in the order given:
  --text T           text to print, in the profile's code table; it ends its lines and wraps
                     at the paper's columns, between words where it can
  --text-file F      the same, read from a UTF-8 file
  --row "A|B|..."    a table row, a cell for each column of --columns; a long cell wraps
  --columns "W[lcr],..."
                     the table's columns for the rows that follow: W characters wide, aligned
                     left (l, the default), centre (c) or right (r): --columns "30l,8r"
  --rule [single|double]
                     a line across the paper, single when left out
  --hex H            bytes as hex text, added as they are: --hex "1B 40 1B 61 01"
  --file RAW         a file of bytes, added as they are and read in pieces while it is sent
  --image F          a PNG or JPEG picture, as a raster bit image (GS v 0), or bit images
                     (ESC *) where the profile's printer lacks GS v 0
  --qr T             a QR code of the text, with the printer's own QR command (GS ( k), or
                     drawn as an image where the profile's printer lacks it
  --barcode TYPE:DATA  a barcode (GS k): UPC-A, UPC-E, EAN13, EAN8, CODE39, ITF, CODABAR, CODE93
                     or CODE128, e.g. --barcode EAN13:400638133393 (check digits are computed)
  --drawer [2|5]     open the cash drawer on pin 2 (the default) or 5
  --feed N           N blank lines, 1 to 100
  --cut full|partial feed the last line past the cutter and cut the paper
  --job FILE         the items from a JSON job file instead of these options (see
                     docs/job-files.md)

A job of --hex and --file items alone is sent exactly as given; any other starts with the
printer's reset (ESC @) and the profile's code table (ESC t).

Looks, holding for the items that follow until changed:
  --bold             bold text
  --underline [single|double|none]
                     underlined text, single when left out
  --size WxH         characters W times as wide and H as high, each 1 to 8 (1x1 is normal);
                     wider characters leave fewer columns
  --font A|B         font A (the default) or the smaller font B, which has more columns
  --align left|centre|right
                     where the text lines, images, QR codes and barcodes stand (table rows and
                     rules span the paper); it holds until the next --align
  --plain            back to plain text: not bold, not underlined, font A, size 1x1 (the
                     alignment stays)

Settings, for the whole job:
  --profile NAME     the printer profile the receipt is built for: its columns, code table,
                     paper, cutter, drawer and commands (default: the generic printer, "default"
                     in moxprint profiles); moxprint profiles lists them
  --codepage N       the code page the text must be in: refused unless it is the profile's.
                     A character the code page cannot show is named on standard error
  --strict           refuse, with exit status 1, a text with characters its code page cannot show
  --paper 80|58      images as wide as the paper: 576 dots for 80 mm, 384 for 58 mm
  --width-dots N     images N dots wide instead. Without either an image keeps its own width;
                     it is never wider than the profile's print line
  --dither floyd-steinberg|atkinson|ordered|threshold
                     how images become black and white dots (default floyd-steinberg);
                     transparent pixels are white
  --qr-size N        QR module size in dots, 1 to 16 (default 6)
  --qr-ecc L|M|Q|H   QR error correction level (default M)
  --qr-image         draw QR codes here and send them as images, for printers whose profile
                     claims a QR command they lack
  --barcode-height N barcode height in dots, 1 to 255 (default 162)
  --barcode-width N  barcode module width in dots, 1 to 6 (default 3)
  --hri none|above|below|both
                     where the barcode's digits are printed (default below)

Example: moxprint print --to net:192.168.1.100 --image logo.png --align centre --bold
                       --size 2x2 --text "Thank you" --plain --columns 30l,8r
                       --row "Coffee|2.50" --rule --qr https://example.com/r/42 --cut partial

Exit status: 0 sent (with --confirm: printed), 1 the printer or port failed (with the library's
result) or --strict refused the text, 2 the command line or the job file was wrong (nothing was
sent; a job file's message names the item and key, or the line and column), and:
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
    {"--row", true},
    {"--columns", true},
    {"--rule", true, true},
    {"--job", true},
    {"--bold", false},
    {"--underline", true, true},
    {"--size", true},
    {"--font", true},
    {"--align", true},
    {"--plain", false},
    {"--profile", true},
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
    try {
        DeliverJob(*port, job.Built(), {confirm, wait, confirmTimeout}, [&] {
            std::printf("moxprint: sent to %s: %s\n", address.text.c_str(), job.Summary().c_str());
            std::fflush(stdout);
        });
        if (confirm) std::printf("moxprint: printed\n");
    } catch (const JobOutcome& outcome) {
        std::fflush(stdout);
        std::fprintf(stderr, "moxprint: %s\n", outcome.what());
        return outcome.ExitStatus();
    }
    return ExitSuccess;
}

}  // namespace mox::print
