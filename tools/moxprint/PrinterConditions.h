#pragma once
// The conditions a printer reports of itself (MoxPrinterStatus), by name and in words, and which
// of them stop printing until a person acts.

#include <cstdint>
#include <string>

#include "MoxPrinterDll.h"

namespace mox::print {

struct ConditionName {
    std::uint32_t bit;  // MOX_CONDITION_
    const char* key;    // for scripts: "paper_out"
};

inline constexpr ConditionName ConditionNames[] = {
    {MOX_CONDITION_ONLINE, "online"},
    {MOX_CONDITION_DRAWER_SIGNAL, "drawer_signal"},
    {MOX_CONDITION_COVER_OPEN, "cover_open"},
    {MOX_CONDITION_PAPER_FED_BY_BUTTON, "paper_fed_by_button"},
    {MOX_CONDITION_ERROR, "error"},
    {MOX_CONDITION_PAPER_NEAR_END, "paper_near_end"},
    {MOX_CONDITION_PAPER_OUT, "paper_out"},
    {MOX_CONDITION_CUTTER_ERROR, "cutter_error"},
    {MOX_CONDITION_UNRECOVERABLE_ERROR, "unrecoverable_error"},
    {MOX_CONDITION_RECOVERABLE_ERROR, "recoverable_error"},
};

// Why the printer does not print, such as "paper out" or "paper out, cover open"; empty when
// nothing stops it. "offline" and "error" only when nothing more precise explains them.
std::string Troubles(std::uint32_t conditions);
bool IsUnrecoverable(std::uint32_t conditions);
// The exit status of the first trouble, in the order Troubles names them; ExitSuccess for none.
int TroubleExitStatus(std::uint32_t conditions);
// What a person does about the first trouble: "put paper in".
std::string Remedy(std::uint32_t conditions);

}  // namespace mox::print
