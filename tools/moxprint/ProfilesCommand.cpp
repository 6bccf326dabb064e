#include <cstdio>
#include <string>

#include "PrinterProfiles.h"
#include "moxprint/CommandLine.h"
#include "moxprint/Commands.h"
#include "moxprint/Failures.h"

namespace mox::print {
namespace {

constexpr const char* Help = R"(Usage: moxprint profiles [NAME]

Lists the printer profiles compiled into moxprint: name, maker, print width and the columns of
each font. With NAME (letter case aside), shows that one in full: paper, fonts, the code table
each ESC t n selects with its Windows code page, Kanji encodings, the commands it has, the cutter
distance, the drawer pins and what GS I answers. The profile marked "default" is the one taken
for a printer that is not known. Facts marked "assumed" are this project's defaults, not known
facts of the model.

Exit status: 0 listed or shown, 2 no profile has that name.
)";

// Widest name and maker in the listing; longer ones push their line out.
constexpr int NameWidth = 16;
constexpr int MakerWidth = 15;

using profiles::PrinterProfile;

std::string FontColumnsText(const PrinterProfile& p) {
    std::string text;
    for (const auto& font : p.fonts) {
        if (!text.empty()) text += ", ";
        text += std::string(font.name) + " " + std::to_string(font.columns);
    }
    return text;
}

void List() {
    std::printf("%-*s %-*s %s\n", NameWidth, "NAME", MakerWidth, "MAKER",
                "WIDTH             COLUMNS");
    for (const PrinterProfile& p : profiles::AllProfiles()) {
        std::printf("%-*.*s %-*.*s %4d dots %5.1f mm  %s%s\n", NameWidth,
                    static_cast<int>(p.name.size()), p.name.data(), MakerWidth,
                    static_cast<int>(p.maker.size()), p.maker.data(), p.printWidthDots,
                    p.paperWidthMm, FontColumnsText(p).c_str(), p.isDefault ? "  (default)" : "");
    }
}

const char* YesNo(bool has) {
    return has ? "yes" : "no";
}

std::string IdAnswerText(const profiles::IdAnswer& answer) {
    if (answer.bytes.size() == 1) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(answer.bytes[0]));
        return hex;
    }
    // "_" text NUL: the text alone.
    return "\"" + std::string(answer.bytes.substr(1, answer.bytes.size() - 2)) + "\"";
}

void Show(const PrinterProfile& p) {
    const auto view = [](std::string_view text) { return std::string(text); };
    std::printf("%s%s\n", view(p.name).c_str(), p.isDefault ? " (default)" : "");
    std::printf("  model          %s\n  maker          %s\n", view(p.model).c_str(),
                view(p.maker).c_str());
    std::printf("  paper          %.1f mm, print line %d dots, %.2f dots/mm\n", p.paperWidthMm,
                p.printWidthDots, p.dotsPerMm);
    std::printf("  fonts          %s\n", FontColumnsText(p).c_str());
    std::printf("  code tables    (ESC t n: encoding, Windows code page)\n");
    for (const auto& table : p.codeTables) {
        const std::string page =
            table.windowsCodePage ? std::to_string(table.windowsCodePage) : "none";
        std::printf("    %3u  %-16s %s\n", table.number, view(table.encoding).c_str(),
                    page.c_str());
    }
    std::string kanji;
    for (const auto k : p.kanjiEncodings) kanji += (kanji.empty() ? "" : ", ") + view(k);
    std::printf("  Kanji          %s\n", kanji.empty() ? "none" : kanji.c_str());
    const auto& c = p.commands;
    std::printf("  QR code        %s\n  PDF417         %s\n", YesNo(c.qr), YesNo(c.pdf417));
    std::printf("  GS v 0         %s\n  GS ( L         %s\n  ESC *          %s\n",
                YesNo(c.rasterImage), YesNo(c.graphics), YesNo(c.bitImage));
    std::printf("  full cut       %s\n  partial cut    %s\n", YesNo(c.fullCut),
                YesNo(c.partialCut));
    if (p.cutterDistanceMm)
        std::printf("  cutter         %.1f mm from the print line\n", *p.cutterDistanceMm);
    else
        std::printf("  cutter         distance unknown\n");
    std::string pins = p.drawerPin2 ? "2" : "";
    if (p.drawerPin5) pins += pins.empty() ? "5" : " and 5";
    std::printf("  drawer pins    %s\n", pins.empty() ? "none" : pins.c_str());
    std::printf("  GS ( H         %s\n  GS a           %s\n  DLE EOT        %s\n",
                YesNo(c.requestResponse), YesNo(c.autoStatus), YesNo(c.realTimeStatus));
    std::printf("  GS I answers   %s\n", p.idAnswers.empty() ? "unknown" : "");
    for (const auto& answer : p.idAnswers)
        std::printf("    %3u  %s\n", answer.n, IdAnswerText(answer).c_str());
    if (!p.assumed.empty()) std::printf("  assumed        %s\n", view(p.assumed).c_str());
}

}  // namespace

int RunProfiles(const Arguments& args) {
    const Options options("profiles", args, {}, "NAME");
    if (options.HelpAsked()) {
        std::fputs(Help, stdout);
        return ExitSuccess;
    }
    if (!options.Operand()) {
        List();
        return ExitSuccess;
    }
    const PrinterProfile* profile = profiles::FindProfile(*options.Operand());
    if (!profile) {
        throw UsageError("no printer profile is named '" + *options.Operand() +
                         "'; type moxprint profiles for the list");
    }
    Show(*profile);
    return ExitSuccess;
}

}  // namespace mox::print
