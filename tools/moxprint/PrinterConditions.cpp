/*
 * Turns the condition bits a printer reports into words, a remedy and an exit status for the tool.
 * One table, ordered by importance, holds the conditions that have a precise explanation, and the
 * lookups scan it from the top. The general error bit and a missing online bit count only after
 * the table finds nothing. Since the remedy and the exit status both come from the first row that
 * matches, they speak of the same trouble that heads the list of words.
 */
#include "moxprint/PrinterConditions.h"

#include "moxprint/Failures.h"

namespace mox::print {
namespace {

struct Trouble {
    std::uint32_t bit;
    const char* words;
    const char* remedy;
    int exitStatus;
};

// Most telling first.
constexpr Trouble Explained[] = {
    {MOX_CONDITION_UNRECOVERABLE_ERROR, "unrecoverable error", "switch the printer off and on",
     ExitUnrecoverableError},
    {MOX_CONDITION_PAPER_OUT, "paper out", "put paper in", ExitPaperOut},
    {MOX_CONDITION_COVER_OPEN, "cover open", "close the cover", ExitCoverOpen},
    {MOX_CONDITION_CUTTER_ERROR, "cutter error", "clear the cutter", ExitPrinterError},
    {MOX_CONDITION_RECOVERABLE_ERROR, "error that clears by itself", "let the printer recover",
     ExitPrinterError},
};

}  // namespace

std::string Troubles(std::uint32_t conditions) {
    std::string words;
    for (const Trouble& trouble : Explained)
        if ((conditions & trouble.bit) != 0)
            words += (words.empty() ? "" : ", ") + std::string(trouble.words);
    // The general bits are looked at only when no row matched: paper out together with the general
    // error bit gives "paper out", not "paper out, error".
    if (!words.empty()) return words;
    if ((conditions & MOX_CONDITION_ERROR) != 0) return "error";
    if ((conditions & MOX_CONDITION_ONLINE) == 0) return "offline";
    return {};
}

bool IsUnrecoverable(std::uint32_t conditions) {
    return (conditions & MOX_CONDITION_UNRECOVERABLE_ERROR) != 0;
}

// Has no answer for "no trouble": an online printer without errors also gets "put the printer
// online", so the result means something only when Troubles is not empty.
std::string Remedy(std::uint32_t conditions) {
    for (const Trouble& trouble : Explained)
        if ((conditions & trouble.bit) != 0) return trouble.remedy;
    if ((conditions & MOX_CONDITION_ERROR) != 0) return "clear the error";
    return "put the printer online";
}

int TroubleExitStatus(std::uint32_t conditions) {
    for (const Trouble& trouble : Explained)
        if ((conditions & trouble.bit) != 0) return trouble.exitStatus;
    if ((conditions & MOX_CONDITION_ERROR) != 0) return ExitPrinterError;
    // Offline is the absence of a bit, so a value of 0 gives ExitOffline and not ExitSuccess.
    if ((conditions & MOX_CONDITION_ONLINE) == 0) return ExitOffline;
    return ExitSuccess;
}

}  // namespace mox::print
