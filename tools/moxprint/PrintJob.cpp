/*
 * Turns the command-line options into one finished print job, kept in built_. The job-wide
 * settings are read first and a named code page is checked against the profile's; then the item
 * options are replayed on a ReceiptJob in the order given, or a job file is added instead. Options
 * that clash are thrown as UsageError, and warnings under --strict as PrinterFailure, both before
 * built_ is set, so a constructed PrintJob holds a complete job.
 */
#include "moxprint/PrintJob.h"

#include <cstdio>
#include <functional>
#include <map>

#include "PrinterProfiles.h"
#include "escpos/CodeTables.h"
#include "moxprint/CodePageCheck.h"
#include "moxprint/Failures.h"
#include "moxprint/InputFiles.h"
#include "moxprint/JobFile.h"
#include "moxprint/PaperWidth.h"
#include "picture/JobPicture.h"

namespace mox::print {
namespace {

// Images as wide as the paper named, or as the dots given; their own width when neither is.
std::uint32_t ImageDots(const Options& options) {
    // The fallback of 0 lies outside the accepted 8 to 4096, so it can stand for no width given.
    const auto paper = PaperOption(options);
    if (paper && options.Has("--width-dots"))
        throw UsageError("give --paper or --width-dots, not both");
    if (paper) return static_cast<std::uint32_t>(paper->printDots);
    return static_cast<std::uint32_t>(options.Number("--width-dots", 8, 4096, 0));
}

// Empty cells are kept, so the columns stay in place: "a||b" gives "a", "" and "b", and an empty
// row gives one empty cell. After the last bar the length passed to substr runs past the end,
// which it cuts to what is left.
std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    for (std::size_t at = 0;;) {
        const std::size_t bar = row.find('|', at);
        cells.push_back(row.substr(at, bar - at));
        if (bar == std::string::npos) return cells;
        at = bar + 1;
    }
}

using OptionItem = std::function<void(ReceiptJob&, const std::string& name, const std::string&)>;

// Each item option as the builder call it makes; the styles hold for what follows.
const std::map<std::string, OptionItem>& OptionItems() {
    // Built on the first call and shared from then on. Each entry is handed the option's name
    // along with its value, so that the parsers can name the option; the entries for --bold and
    // --plain ignore both. An option missing from this table is not an item, and the constructor
    // passes over it.
    static const std::map<std::string, OptionItem> items = {
        {"--text",
         [](ReceiptJob& job, const std::string& n, const std::string& v) { job.Text(n, v); }},
        {"--text-file",
         [](ReceiptJob& job, const std::string& n, const std::string& v) {
             // The label joins the option and the file name, as the text alone would not tell
             // which file it came from.
             job.Text(n + " " + v, ReadInputFile(n, v), Placing::ByLine);
         }},
        {"--hex",
         [](ReceiptJob& job, const std::string& n, const std::string& v) { job.Hex(n, v); }},
        {"--file",
         [](ReceiptJob& job, const std::string& n, const std::string& v) { job.File(n, v); }},
        {"--image", [](ReceiptJob& job, const std::string& n,
                       const std::string& v) { job.Image(n, v, job.Settings().dithering); }},
        {"--qr", [](ReceiptJob& job, const std::string& n, const std::string& v) { job.Qr(n, v); }},
        {"--barcode",
         [](ReceiptJob& job, const std::string& n, const std::string& v) { job.Barcode(n, v); }},
        {"--drawer", [](ReceiptJob& job, const std::string& n,
                        const std::string& v) { job.Drawer(n, ParseDrawerPin(n, v)); }},
        {"--feed", [](ReceiptJob& job, const std::string& n,
                      const std::string& v) { job.Feed(n, ParseFeedLines(n, v)); }},
        {"--cut", [](ReceiptJob& job, const std::string& n,
                     const std::string& v) { job.Cut(n, ParsePartialCut(n, v)); }},
        {"--rule", [](ReceiptJob& job, const std::string& n,
                      const std::string& v) { job.Rule(n, ParseRuleKind(n, v)); }},
        {"--columns",
         [](ReceiptJob& job, const std::string& n, const std::string& v) { job.Columns(n, v); }},
        {"--row",
         [](ReceiptJob& job, const std::string& n, const std::string& v) { job.Row(n, Cells(v)); }},
        {"--bold",
         [](ReceiptJob& job, const std::string&, const std::string&) { job.Look().bold = true; }},
        {"--underline", [](ReceiptJob& job, const std::string& n,
                           const std::string& v) { job.Look().underline = ParseUnderline(n, v); }},
        {"--size", [](ReceiptJob& job, const std::string& n,
                      const std::string& v) { ParseSize(n, v, job.Look()); }},
        {"--font", [](ReceiptJob& job, const std::string& n,
                      const std::string& v) { job.Look().fontB = ParseFontB(n, v); }},
        {"--align", [](ReceiptJob& job, const std::string& n,
                       const std::string& v) { job.Look().alignment = ParseAlignment(n, v); }},
        // Back to plain text; the alignment stays.
        {"--plain",
         [](ReceiptJob& job, const std::string&, const std::string&) {
             // The whole look is replaced, so a style added to TextLook later is reset here
             // without further work. The old alignment is read before the assignment overwrites
             // it.
             job.Look() = TextLook{.alignment = job.Look().alignment};
         }},
    };
    return items;
}

// Looks through the tables of all profiles, not just the chosen one, so that CheckCodePage can
// tell a page that some printer holds from one that none does.
bool AnyCodeTableHolds(std::uint32_t codePage) {
    for (const profiles::PrinterProfile& profile : profiles::AllProfiles())
        for (const profiles::CodeTable& table : profile.codeTables)
            if (table.windowsCodePage == codePage) return true;
    return false;
}

// --codepage names the code page the text must be in: the profile's.
void CheckCodePage(const Options& options, const ReceiptJob& job) {
    if (!options.Has("--codepage")) return;
    const auto codePage = static_cast<std::uint32_t>(options.Number("--codepage", 1, 65535, 0));
    // Only the profile's own page passes; the checks after this choose which error is given. With
    // a profile on 437, for instance, 437 returns here, while 852, if some table holds it, goes on
    // to the last throw.
    if (codePage == job.CodePage()) return;
    const std::string accepted = "; --codepage takes the profile's code page, " +
                                 std::to_string(job.CodePage()) +
                                 " (text in other scripts is converted or drawn for it without "
                                 "--codepage): leave --codepage out, or choose a profile with "
                                 "--profile";
    // A printer shown UTF-8 as one of its tables prints each byte as a character ("h├⌐llo").
    if (!AnyCodeTableHolds(codePage))
        throw UsageError("--codepage " + std::to_string(codePage) +
                         ": no printer's code table holds that code page, so a printer "
                         "would show its bytes as other characters" +
                         accepted);
    // The builder converts with its own tables: whether this system knows the code page matters
    // only for a code page that is not the profile's.
    CheckCodePageKnown(codePage);
    // Reached by a page that some printer holds and that CheckCodePageKnown let through, but that
    // is not this profile's.
    throw UsageError("--codepage " + std::to_string(codePage) +
                     ": not the code page the text is sent in" + accepted);
}

}  // namespace

// Options left out keep the defaults of JobSettings: the numeric ones pass the present value as
// the fallback, the others assign only when given. The settings must be complete before the
// ReceiptJob is built from them.
JobSettings ReadJobSettings(const Options& options) {
    JobSettings settings;
    settings.profile = options.Value("--profile").value_or("");
    settings.imageDots = ImageDots(options);
    if (const auto dither = options.Value("--dither"))
        settings.dithering = ParseDithering("--dither", *dither);
    settings.qrModuleDots = static_cast<std::uint32_t>(
        options.Number("--qr-size", 1, 16, static_cast<std::int64_t>(settings.qrModuleDots)));
    if (const auto ecc = options.Value("--qr-ecc"))
        settings.qrLevel = ParseQrLevel("--qr-ecc", *ecc);
    settings.qrImage = options.Has("--qr-image");
    settings.barcodeHeightDots = static_cast<std::uint32_t>(options.Number(
        "--barcode-height", 1, 255, static_cast<std::int64_t>(settings.barcodeHeightDots)));
    settings.barcodeModuleDots = static_cast<std::uint32_t>(options.Number(
        "--barcode-width", 1, 6, static_cast<std::int64_t>(settings.barcodeModuleDots)));
    if (const auto hri = options.Value("--hri"))
        settings.barcodeDigits = ParseBarcodeDigits("--hri", *hri);
    return settings;
}

PrintJob::PrintJob(const Options& options) {
    ReceiptJob job(ReadJobSettings(options));
    CheckCodePage(options, job);
    const auto jobFile = options.Value("--job");
    // The order given matters because styles hold for what follows: --bold --text A --plain --text
    // B prints A bold and B plain.
    for (const GivenOption& given : options.InOrder()) {
        const auto item = OptionItems().find(given.name);
        if (item == OptionItems().end()) continue;
        // Style options are in the table too, so --bold beside --job is refused just as --text is.
        // The test stands inside the loop so that the message can name the option that clashed.
        if (jobFile)
            throw UsageError(given.name +
                             " with --job: give the items in the job file or as "
                             "options, not both");
        item->second(job, given.name, given.value);
    }
    // Added after the loop, which has by then shown that no item option was given with it.
    if (jobFile) AddJobFile(job, *jobFile);
    if (job.Empty()) {
        throw UsageError(
            "nothing to print; give --text T, --text-file F, --row CELLS, --rule, --hex H, --file "
            "RAW, --image F, --qr T, --barcode TYPE:DATA, --drawer, --feed N or --cut, or "
            "--job FILE, e.g. --text \"Hello\"");
    }
    // Printed before the --strict test, so that a refused job still tells which warnings caused
    // it.
    for (const std::string& warning : job.Warnings())
        std::fprintf(stderr, "moxprint: warning: %s\n", warning.c_str());
    if (options.Has("--strict") && !job.Warnings().empty())
        throw PrinterFailure(
            "--strict: the text has characters its code page cannot show; "
            "nothing was sent");
    // Comes last, as each check above leaves by throwing.
    built_.emplace(job.Finish());
}

}  // namespace mox::print
