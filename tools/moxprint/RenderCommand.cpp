#include <cstdio>
#include <span>

#include "escpos/Decoder.h"
#include "escpos/ReceiptRenderer.h"
#include "moxprint/CommandLine.h"
#include "moxprint/Commands.h"
#include "moxprint/Failures.h"
#include "moxprint/InputFiles.h"
#include "moxprint/PictureOutput.h"
#include "moxprint/ReceiptPresenter.h"
#include "platform/Terminal.h"

namespace mox::print {
namespace {

constexpr const char* Help = R"(Usage: moxprint render FILE [--png OUT] [--width 58|80]

Renders a job kept in a file (its raw bytes, as serve --raw keeps them) without a printer: as the
receipt on the terminal, like serve shows it, or with --png as a picture of what a thermal
printer at 203 dpi prints: text in its fonts, sizes and styles, images as their dots, QR codes
and barcodes drawn from their data, and the cuts.

  --png OUT     draw the picture into the PNG file OUT instead of showing text (not in the
                Windows build)
  --width MM    the paper: 80 (576 dots, 48 columns; the default) or 58 (384 dots, 32 columns)

Exit status: 1 the picture could not be written, 2 the command line was wrong or FILE cannot be
read.
)";

constexpr KnownOption Known[] = {{"--png", true}, {"--width", true}};

picture::PaperSize PaperOfMillimetres(const Options& options) {
    const auto width = options.Value("--width");
    if (!width || *width == "80") return picture::Paper80mm;
    if (*width == "58") return picture::Paper58mm;
    throw UsageError("--width takes the paper's width in millimetres, 58 or 80, not '" + *width +
                     "'; type --width 80 or --width 58");
}

}  // namespace

int RunRender(const Arguments& args) {
    const Options options("render", args, Known, "FILE");
    if (options.HelpAsked()) {
        std::fputs(Help, stdout);
        return ExitSuccess;
    }
    if (!options.Operand())
        throw UsageError(
            "give the file of the job: moxprint render FILE, e.g. moxprint render "
            "job.bin --png job.png");
    const picture::PaperSize paper = PaperOfMillimetres(options);
    const auto png = options.Value("--png");
    if (png) RequirePictures("--png");
    const std::string job = ReadInputFile("render", *options.Operand());
    const auto commands =
        escpos::DecodeAll(std::span(reinterpret_cast<const std::uint8_t*>(job.data()), job.size()));

    if (png) {
        const auto picture = picture::StartJobPicture(paper);
        for (const escpos::Command& command : commands) picture->Apply(command);
        bool written = false;
        const std::string where = WritePicture(*png, picture->Finish(), paper, written);
        if (!written) throw PrinterFailure(where);
        std::printf("moxprint render: %s drawn in %s\n", options.Operand()->c_str(), where.c_str());
        return ExitSuccess;
    }
    const int columns = paper.columns;
    const bool styled = tools::StandardOutputIsTerminal();
    std::printf("%s\n", PaperTop(columns).c_str());
    for (const escpos::ReceiptLine& line : escpos::RenderReceipt(commands, columns))
        std::printf("%s\n", PaperLine(line, columns, styled).c_str());
    return ExitSuccess;
}

}  // namespace mox::print
