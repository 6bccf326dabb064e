/*
 * Turns a stored print job into terminal text or a PNG picture without a printer. The options
 * settle the paper and profile first; then the job is either built in memory from a job file or
 * opened as a stream of bytes. Both kinds go through one CommandStream, which hands each decoded
 * command to a callback, and that callback feeds the picture or the text view. The stream is
 * finished before the picture or view is, so that its last commands still reach the drawing.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "PrinterProfiles.h"
#include "moxprint/CommandLine.h"
#include "moxprint/CommandStream.h"
#include "moxprint/Commands.h"
#include "moxprint/CutterDistance.h"
#include "moxprint/Failures.h"
#include "moxprint/InputFiles.h"
#include "moxprint/PaperWidth.h"
#include "moxprint/PictureOutput.h"
#include "moxprint/PrintJob.h"
#include "moxprint/ProfileCodeTables.h"
#include "moxprint/ReceiptTextView.h"
#include "platform/Terminal.h"

namespace mox::print {
namespace {

constexpr const char* Help =
    R"(Usage: moxprint render FILE [--profile NAME] [--png OUT] [--paper 58|80]
       moxprint render --job FILE.json [--profile NAME] [--png OUT] [--paper 58|80]

Renders a job kept in a file (its raw bytes, as serve --raw keeps them) without a printer: as the
receipt on the terminal, like serve shows it, or with --png as a picture of what a thermal
printer at 203 dpi prints: text in its fonts, sizes and styles, images as their dots, QR codes
and barcodes drawn from their data, and the cuts.

  --png OUT     draw the picture into the PNG file OUT instead of showing text (not in the
                Windows build); a receipt taller than 32000 rows goes on in OUT-2.png,
                OUT-3.png, ... (for OUT.png)
  --paper MM    the paper: 80 (576 dots, 48 columns; the default) or 58 (384 dots, 32 columns);
                with --job or --profile, the paper and print line of the profile unless
                given (--width MM, its old name, works until the next release)
  --job FILE    instead of a file of bytes, a JSON job file (docs/job-files.md), built as
                moxprint print --job builds it
  --profile NAME  the printer profile (moxprint profiles lists them; default: the generic
                printer): the job file is built for it, and either job is drawn and shown as
                its model prints it, with the code tables its ESC t selects and its knife as
                far above the print line as the profile says (else 10 mm): a cut with less fed
                since the last print goes through it, which is noted and marked in red

Exit status: 1 the picture could not be written, 2 the command line was wrong, FILE cannot be
read or the job file is wrong (the message names the item and key, or the line and column).
)";

constexpr KnownOption Known[] = {
    {"--png", true}, {"--paper", true}, {"--width", true}, {"--job", true}, {"--profile", true}};

// The profile --profile names, or the generic printer's; nothing for an unknown name.
const profiles::PrinterProfile* ProfileOfOptions(const Options& options) {
    const auto name = options.Value("--profile");
    return name ? profiles::FindProfile(*name) : &profiles::DefaultProfile();
}

// The paper and print line of the profile.
picture::PaperSize PaperOfProfile(const Options& options) {
    // Null only for a --profile name that is not found; without the option this is the generic
    // printer.
    const profiles::PrinterProfile* profile = ProfileOfOptions(options);
    if (profile == nullptr) return picture::Paper80mm;  // the builder names the mistake
    // Stays 0 when the profile lists no font called "Font A"; the 80 mm paper's column count then
    // stands in, so the text view does not get a width of zero.
    int columns = 0;
    for (const profiles::FontColumns& font : profile->fonts)
        if (font.name == "Font A") columns = font.columns;
    // The third value is the whole paper in dots, never less than the print line: 80 mm at 8 dots
    // a mm is 640, which holds for a 576-dot line, while a line of 700 dots would raise it to 700.
    return {static_cast<int>(std::lround(profile->paperWidthMm)), profile->printWidthDots,
            std::max(profile->printWidthDots,
                     static_cast<int>(std::lround(profile->paperWidthMm * profile->dotsPerMm))),
            columns > 0 ? columns : picture::Paper80mm.columns};
}

picture::PaperSize PaperOfOptions(const Options& options) {
    // A width given outright wins over the profile's, and --width is passed along as the other
    // name it may come under.
    if (const auto paper = PaperOption(options, "--width")) return *paper;
    // --job alone is enough to take this path: without --profile the generic printer's paper is
    // used, not the fixed 80 mm below.
    if (options.Has("--job") || options.Has("--profile")) return PaperOfProfile(options);
    return picture::Paper80mm;
}

}  // namespace

int RunRender(const Arguments& args) {
    const Options options("render", args, Known, "FILE");
    // Asked before the operand is checked, so that help needs no FILE.
    if (options.HelpAsked()) {
        std::fputs(Help, stdout);
        return ExitSuccess;
    }
    const bool jobFile = options.Has("--job");
    // Equal means both or neither was given: true == true for --job with a FILE, false == false
    // for no job at all. Past this point exactly one source is there, which the dereferences of
    // Operand and Value("--job") below rely on.
    if (jobFile == options.Operand().has_value())
        throw UsageError(
            "give the file of the job, of bytes or with --job of items: moxprint render FILE, "
            "e.g. moxprint render job.bin --png job.png, or moxprint render --job receipt.json");
    // A job file's builder names an unknown profile itself, with the profiles it knows.
    if (!jobFile && ProfileOfOptions(options) == nullptr)
        throw UsageError("--profile " + *options.Value("--profile") +
                         ": no such profile; moxprint profiles lists them");
    const picture::PaperSize paper = PaperOfOptions(options);
    const auto png = options.Value("--png");
    if (png) RequirePictures("--png");
    // A job file is built in memory, as print builds it; a file of bytes, or a pipe, is read and
    // decoded a piece at a time, so that its size does not matter.
    std::optional<InputPieces> input;
    std::vector<std::uint8_t> built;
    if (jobFile) {
        built = PrintJob(options).AllBytes();
    } else {
        input.emplace("render", *options.Operand());
    }
    // Runs the whole job through `take`, from whichever source was filled above. Each path below
    // calls it once, with its own receiver of commands.
    const auto decode = [&](CommandStream::Take take) {
        CommandStream stream(std::move(take));
        if (input) {
            stream.FeedAll(*input);
        } else {
            stream.Feed(built);
        }
        // Tells the stream that no more bytes follow, and must come before `take`'s target is
        // itself finished.
        stream.Finish();
    };
    const std::string name = jobFile ? *options.Value("--job") : *options.Operand();
    // The profile is not null here: for a file of bytes it was checked above, and for a job file
    // PrintJob has already thrown on an unknown name. This line must therefore stay below the
    // building of the job.
    const escpos::CodeTableSet codeTables = CodeTablesOf(*ProfileOfOptions(options));
    const int cutterDots = CutterDots(ProfileOfOptions(options));

    if (png) {
        const auto picture = picture::StartJobPicture(
            paper, PictureFilesAt(*png), escpos::KanjiEncoding::ShiftJis, codeTables, cutterDots);
        decode([&](const escpos::Command& command) { picture->Apply(command); });
        bool written = false;
        // `written` is set by the call, and the text returned serves both ways: as the failure's
        // words when it is false, as the place named in the success message when it is true.
        const std::string where = DescribePicture(*png, picture->Finish(), paper, written);
        if (!written) throw PrinterFailure(where);
        std::printf("moxprint render: %s drawn in %s\n", name.c_str(), where.c_str());
        return ExitSuccess;
    }
    // Constructing the view already prints the paper's top, so it comes after the option checks
    // and the job's building: a mistake found there leaves no half-begun receipt on the output.
    ReceiptTextView view(stdout, paper.columns, codeTables, cutterDots,
                         tools::StandardOutputIsTerminal());
    decode([&](const escpos::Command& command) { view.Apply(command); });
    view.Finish();
    return ExitSuccess;
}

}  // namespace mox::print
