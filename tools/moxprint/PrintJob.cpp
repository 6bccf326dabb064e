#include "moxprint/PrintJob.h"

#include <cstdio>

#include "escpos/CodeTables.h"
#include "moxprint/BarcodeData.h"
#include "moxprint/CodePageCheck.h"
#include "moxprint/Failures.h"
#include "moxprint/HexTextCheck.h"
#include "moxprint/ImageFile.h"
#include "moxprint/ImageRaster.h"
#include "moxprint/InputFiles.h"
#include "moxprint/PrinterData.h"
#include "moxprint/ProgressBar.h"
#include "moxprint/QrCode.h"
#include "moxprint/RawFile.h"
#include "moxprint/Utf16.h"
#include "picture/JobPicture.h"

namespace mox::print {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t PowerOnCodePage = 437;
constexpr int Paper80Dots = picture::Paper80mm.printDots;
constexpr int Paper58Dots = picture::Paper58mm.printDots;
constexpr int DefaultQrModuleDots = 6;
// ESC p m t1 t2: a 50 ms pulse, then 500 ms off, which drawer solenoids take.
constexpr std::uint8_t DrawerPulseOn = 25;
constexpr std::uint8_t DrawerPulseOff = 250;

std::string TwoHexDigits(unsigned value) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", value & 0xFF);
    return digits;
}

// The settings every item of their kind uses, whatever their place on the command line.
struct Settings {
    std::uint32_t codePage = PowerOnCodePage;
    bool strict = false;
    int widthDots = Paper80Dots;
    Dithering dithering = Dithering::FloydSteinberg;
    int qrModuleDots = DefaultQrModuleDots;
    QrErrorLevel qrLevel = QrErrorLevel::M;
    bool qrImage = false;
    Bytes barcodeSetup;  // GS h, GS w and GS H as given
};

int WidthDots(const Options& options) {
    const bool paper = options.Has("--paper");
    if (paper && options.Has("--width-dots"))
        throw UsageError("give --paper or --width-dots, not both");
    if (paper) {
        const auto value = *options.Value("--paper");
        if (value == "80") return Paper80Dots;
        if (value == "58") return Paper58Dots;
        throw UsageError("--paper takes 80 or 58 (mm), not '" + value +
                         "'; for another width give --width-dots N");
    }
    return static_cast<int>(options.Number("--width-dots", 8, 4096, Paper80Dots));
}

Dithering DitheringOption(const Options& options) {
    const auto value = options.Value("--dither").value_or("floyd-steinberg");
    if (value == "floyd-steinberg") return Dithering::FloydSteinberg;
    if (value == "threshold") return Dithering::Threshold;
    throw UsageError("--dither takes floyd-steinberg or threshold, not '" + value + "'");
}

Bytes BarcodeSetup(const Options& options) {
    Bytes setup;
    if (options.Has("--barcode-height"))
        setup.insert(
            setup.end(),
            {0x1D, 'h', static_cast<std::uint8_t>(options.Number("--barcode-height", 1, 255, 0))});
    if (options.Has("--barcode-width"))
        setup.insert(
            setup.end(),
            {0x1D, 'w', static_cast<std::uint8_t>(options.Number("--barcode-width", 2, 6, 0))});
    if (const auto hri = options.Value("--hri")) {
        const char* const names[] = {"none", "above", "below", "both"};
        std::uint8_t n = 4;
        for (std::uint8_t i = 0; i < 4; ++i)
            if (*hri == names[i]) n = i;
        if (n == 4) throw UsageError("--hri takes none, above, below or both, not '" + *hri + "'");
        setup.insert(setup.end(), {0x1D, 'H', n});
    }
    return setup;
}

Settings ReadSettings(const Options& options) {
    Settings settings;
    settings.codePage =
        static_cast<std::uint32_t>(options.Number("--codepage", 1, 65535, PowerOnCodePage));
    if (options.Has("--codepage")) CheckCodePageKnown(settings.codePage);
    settings.strict = options.Has("--strict");
    settings.widthDots = WidthDots(options);
    settings.dithering = DitheringOption(options);
    settings.qrModuleDots =
        static_cast<int>(options.Number("--qr-size", 1, 16, DefaultQrModuleDots));
    if (const auto ecc = options.Value("--qr-ecc")) settings.qrLevel = ParseQrErrorLevel(*ecc);
    settings.qrImage = options.Has("--qr-image");
    settings.barcodeSetup = BarcodeSetup(options);
    return settings;
}

std::u32string CheckedText(const std::string& what, const std::string& utf8) {
    const auto text = Utf8ToCodePoints(utf8);
    if (!text) throw UsageError(what + ": the text is not valid UTF-8; save it as UTF-8");
    if (text->empty()) throw UsageError(what + " is empty; give the text to print");
    return *text;
}

}  // namespace

PrintJob::PrintJob(const Options& options) {
    const Settings settings = ReadSettings(options);
    std::vector<std::string> warnings;
    const auto addBytes = [&](std::string description, Bytes bytes) {
        auto shared = std::make_shared<const Bytes>(std::move(bytes));
        items_.push_back(
            {std::move(description), [shared](PrinterPort& port) { port.WriteAll(*shared); }});
    };
    const auto addText = [&](const std::string& what, const std::string& utf8) {
        const std::u32string characters = CheckedText(what, utf8);
        const std::string notShown = CharactersNotShown(characters, settings.codePage);
        if (!notShown.empty()) warnings.push_back(notShown);
        auto text = std::make_shared<const std::u16string>(*Utf8ToUtf16(utf8));
        const std::uint32_t codePage = settings.codePage;
        items_.push_back({std::to_string(characters.size()) +
                              (characters.size() == 1 ? " character" : " characters") +
                              " of text in code page " + std::to_string(codePage),
                          [text, codePage](PrinterPort& port) {
                              ProgressBar bar(text->size());
                              SendText(port, *text, codePage,
                                       [&](std::size_t units) { bar.Update(units); });
                          }});
    };

    // A code page with a code table is also selected on the printer, before everything.
    if (options.Has("--codepage")) {
        if (const auto* table = escpos::CodeTableByCodePage(settings.codePage)) {
            const std::string hex = "1B 74 " + TwoHexDigits(table->number);
            items_.push_back({"code table " + std::string(table->name),
                              [hex](PrinterPort& port) { SendHexText(port, hex); }});
        }
    }
    for (const GivenOption& given : options.InOrder()) {
        const std::string& name = given.name;
        const std::string& value = given.value;
        if (name == "--text") {
            addText("--text", value);
        } else if (name == "--text-file") {
            addText("--text-file " + value, ReadInputFile("--text-file", value));
        } else if (name == "--hex") {
            CheckHexText(value);
            items_.push_back(
                {"hex text", [value](PrinterPort& port) { SendHexText(port, value); }});
        } else if (name == "--file") {
            auto file = std::make_shared<RawFile>("--file", value);
            items_.push_back({std::to_string(file->Size()) + " bytes", [file](PrinterPort& port) {
                                  ProgressBar bar(file->Size());
                                  file->SendTo(port, [&](std::uint64_t done) { bar.Update(done); });
                              }});
        } else if (name == "--image") {
            const Bitmap bitmap = RasterizeImage(ReadImageFile("--image", value),
                                                 settings.widthDots, settings.dithering);
            addBytes("image " + std::to_string(bitmap.width) + " x " +
                         std::to_string(bitmap.height) + " dots",
                     RasterCommands(bitmap));
        } else if (name == "--qr") {
            CheckQrText(value, settings.qrLevel);
            if (settings.qrImage) {
                const Bitmap bitmap =
                    QrBitmap(value, settings.qrModuleDots, settings.qrLevel, settings.widthDots);
                addBytes("QR code image " + std::to_string(bitmap.width) + " x " +
                             std::to_string(bitmap.height) + " dots",
                         RasterCommands(bitmap));
            } else {
                addBytes("QR code", QrCommands(value, settings.qrModuleDots, settings.qrLevel));
            }
        } else if (name == "--barcode") {
            const BarcodeData barcode = ParseBarcode(value);
            Bytes bytes = settings.barcodeSetup;
            const Bytes command = BarcodeCommand(barcode);
            bytes.insert(bytes.end(), command.begin(), command.end());
            addBytes(barcode.type + " barcode " + barcode.data, std::move(bytes));
        } else if (name == "--drawer") {
            const std::string pin = value.empty() ? "2" : value;
            if (pin != "2" && pin != "5")
                throw UsageError("--drawer takes pin 2 or 5 (2 when left out), not '" + value +
                                 "'");
            addBytes("drawer pulse on pin " + pin,
                     {0x1B, 'p', static_cast<std::uint8_t>(pin == "2" ? 0 : 1), DrawerPulseOn,
                      DrawerPulseOff});
        } else if (name == "--feed") {
            // The most SendCmd_LineFeed sends as asked.
            const auto count = static_cast<std::int32_t>(ParseNumber(value, 1, 100).value_or(0));
            if (count == 0)
                throw UsageError("--feed takes a whole number from 1 to 100, not '" + value + "'");
            items_.push_back({std::to_string(count) + (count == 1 ? " line feed" : " line feeds"),
                              [count](PrinterPort& port) { FeedLines(port, count); }});
        } else if (name == "--cut") {
            if (value != "full" && value != "partial")
                throw UsageError("--cut takes full or partial, not '" + value +
                                 "'; type --cut partial");
            const bool partial = value == "partial";
            items_.push_back(
                {value + " cut", [partial](PrinterPort& port) { CutPaper(port, partial); }});
        }
    }
    if (items_.empty()) {
        throw UsageError(
            "nothing to print; give --text T, --text-file F, --hex H, --file RAW, --image F, "
            "--qr T, --barcode TYPE:DATA, --drawer, --feed N or --cut, e.g. --text \"Hello\"");
    }
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "moxprint: warning: %s\n", warning.c_str());
    if (settings.strict && !warnings.empty())
        throw PrinterFailure(
            "--strict: the text has characters its code page cannot show; "
            "nothing was sent");
}

void PrintJob::SendTo(PrinterPort& port) const {
    for (const Item& item : items_) item.send(port);
}

std::string PrintJob::Summary() const {
    std::string summary;
    for (const Item& item : items_) {
        if (!summary.empty()) summary += ", ";
        summary += item.description;
    }
    return summary;
}

}  // namespace mox::print
