#pragma once
// What a printer answers to the status and identity requests among the commands it receives,
// in the condition it is in.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "escpos/Command.h"

namespace mox::escpos {

struct PrinterCondition {
    bool paperOut = false;
    bool coverOpen = false;
    // Taken offline without a cause it reports.
    bool offline = false;
    // Stops for good: only restarting the printer clears it.
    bool unrecoverableError = false;
    // The knife stuck: DLE ENQ 1 or 2 clears it.
    bool cutterError = false;
    // What GS I tells of the printer.
    std::string model = "MOX-T80 virtual";
    std::string firmware = "1.00";
    std::string maker = "MoxPrinter";
    std::string serial = "VP0000001";
    // Of GS I 69: the double-byte font the model has, if any.
    std::string fonts = "KANJI JAPANESE";
    // GS I n answers, as sent, that stand in for the ones above: a printer profile's own.
    std::map<std::uint8_t, std::string> idAnswers;

    bool Failed() const { return unrecoverableError || cutterError; }
    // Paper in, cover shut, online, no error: it prints.
    bool Ready() const { return !paperOut && !coverOpen && !offline && !Failed(); }
};

// The bytes sent back for DLE EOT n (1-4, 7), GS r n (1, 2, 4, 49, 50, 52) and GS I n (1-3,
// 49-51, 65-69); nothing for any other command.
std::vector<std::uint8_t> StatusReply(const Command& command, const PrinterCondition& condition);

// 37 22 d1 d2 d3 d4 00 for GS ( H function 48 (the process ID d1-d4); nothing for any other
// command. Sent once everything received before the command has printed.
std::vector<std::uint8_t> ProcessIdReply(const Command& command);

// The four bytes GS a enables: sent when enabled, after each cut and at the end of a job.
std::array<std::uint8_t, 4> AutomaticStatus(const PrinterCondition& condition);

}  // namespace mox::escpos
