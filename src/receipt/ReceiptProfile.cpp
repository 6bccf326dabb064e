#include "receipt/ReceiptProfile.h"

#include <algorithm>
#include <cmath>

#include "PrinterProfiles.h"

namespace mox::receipt {
namespace {

std::uint32_t ColumnsOf(const profiles::PrinterProfile& printer, std::string_view font) {
    for (const profiles::FontColumns& columns : printer.fonts) {
        if (columns.name == font) return static_cast<std::uint32_t>(columns.columns);
    }
    return 0;
}

// Receipts need the euro sign, which code page 858 has beside 850's Latin letters; else 437,
// which nearly every printer has as table 0. A printer with neither starts in plain ASCII in its
// table 0.
constexpr std::uint32_t PreferredCodePages[] = {858, 437};

PrinterTable StartTable(const profiles::PrinterProfile& printer) {
    const auto& tables = printer.codeTables;
    for (const std::uint32_t page : PreferredCodePages) {
        const auto found = std::find_if(tables.begin(), tables.end(), [page](const auto& table) {
            return table.windowsCodePage == page;
        });
        if (found != tables.end())
            return {found->number, profiles::FindCharacterTable(found->encoding)};
    }
    return {0, nullptr};
}

// The start table, then the others in ESC t order: the low numbers are the DOS pages, whose box
// drawing the rules use, and the Windows and ISO pages that repeat their letters come later.
std::vector<PrinterTable> TablesInOrder(const profiles::PrinterProfile& printer) {
    std::vector<PrinterTable> tables{StartTable(printer)};
    for (const profiles::CodeTable& listed : printer.codeTables) {
        const CharacterTable* known = profiles::FindCharacterTable(listed.encoding);
        if (known != nullptr && listed.number != tables.front().number) {
            tables.push_back({listed.number, known});
        }
    }
    return tables;
}

ReceiptProfile FromPrinter(const profiles::PrinterProfile& printer) {
    std::optional<std::uint32_t> cutterDots;
    if (printer.cutterDistanceMm) {
        cutterDots =
            static_cast<std::uint32_t>(std::lround(*printer.cutterDistanceMm * printer.dotsPerMm));
    }
    return {.name = printer.name,
            .columnsFontA = ColumnsOf(printer, "Font A"),
            .columnsFontB = ColumnsOf(printer, "Font B"),
            .codeTables = IndexTables(TablesInOrder(printer)),
            .kanjiEncoding =
                printer.kanjiEncodings.empty() ? std::string_view{} : printer.kanjiEncodings[0],
            .fullCut = printer.commands.fullCut,
            .partialCut = printer.commands.partialCut,
            .cutterDistanceDots = cutterDots,
            .drawerPin2 = printer.drawerPin2,
            .drawerPin5 = printer.drawerPin5,
            .printWidthDots = static_cast<std::uint32_t>(printer.printWidthDots),
            .rasterImage = printer.commands.rasterImage,
            .bitImage = printer.commands.bitImage,
            .nativeQr = printer.commands.qr,
            .nativePdf417 = printer.commands.pdf417};
}

}  // namespace

std::optional<ReceiptProfile> FindReceiptProfile(const char* name) {
    if (name == nullptr || *name == '\0') return FromPrinter(profiles::DefaultProfile());
    const profiles::PrinterProfile* printer = profiles::FindProfile(name);
    if (printer == nullptr) return std::nullopt;
    return FromPrinter(*printer);
}

}  // namespace mox::receipt
