/*
 * Prints the findings as text for a person: first the printers with their details, then the
 * remaining ports in groups by outcome. Each group is a separate pass over the same vector, so
 * findings keep their order within it.
 */
#include "moxprint/DiscoveryReport.h"

#include <cstdio>

namespace mox::print {
namespace {

struct Group {
    Outcome outcome;
    const char* heading;
};

// The order here is the order of printing. An outcome missing from this table would not be printed
// at all, apart from Printer, which has its own loop.
constexpr Group NotPrinters[] = {
    {Outcome::InUse, "In use by another program, not asked:"},
    {Outcome::NotOpened, "Could not be opened:"},
    {Outcome::Silent, "Answered nothing:"},
    {Outcome::StatusUnknown, "Present, status unknown:"},
};

// Keeps the maker and model columns visible when the printer gave neither, as when it was offline.
std::string OrDash(const std::string& text) {
    return text.empty() ? "-" : text;
}

}  // namespace

void PrintFindings(const std::vector<Finding>& findings) {
    bool any = false;
    for (const Finding& f : findings) {
        if (f.outcome != Outcome::Printer) continue;
        if (!any) std::printf("Printers:\n");
        any = true;
        // The widths pad but do not cut, so a long address shifts its row instead of losing
        // characters. A note follows the status after "; ".
        std::printf("  %-28s %-14s %-22s profile %-16s %s%s%s\n", f.to.c_str(),
                    OrDash(f.identity.Maker()).c_str(), OrDash(f.identity.Model()).c_str(),
                    ProfileName(f).c_str(), StatusInWords(f).c_str(), f.note.empty() ? "" : "; ",
                    f.note.c_str());
    }
    if (!any) std::printf("No printer found.\n");
    for (const Group& group : NotPrinters) {
        bool headed = false;
        for (const Finding& f : findings) {
            if (f.outcome != group.outcome) continue;
            // The heading waits for the first match, so an empty group prints nothing.
            if (!headed) std::printf("%s\n", group.heading);
            headed = true;
            std::printf("  %-28s %s\n", f.to.c_str(), f.note.c_str());
        }
    }
}

}  // namespace mox::print
