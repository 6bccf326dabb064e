#pragma once
// Requests sent to a printer one at a time, each answer awaited a bounded time: status bytes,
// fixed-size blocks and the "_" text NUL answers of GS I 65 to 69.

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

#include "MoxPrinterDll.h"
#include "escpos/CommandTable.h"
#include "moxprint/PrinterPort.h"

namespace mox::print {

using escpos::Dle;
using escpos::Eot;
using escpos::Gs;

class Asker {
  public:
    Asker(PrinterPort& port, std::chrono::milliseconds wait) : port_(port), wait_(wait) {}

    void Send(std::initializer_list<std::uint8_t> request);
    // One byte back; nothing when none came within the wait.
    std::optional<std::uint8_t> Byte(std::initializer_list<std::uint8_t> request);
    // Fills `reply`, each byte awaited; false when one did not come.
    bool Bytes(std::initializer_list<std::uint8_t> request, std::span<std::uint8_t> reply);
    // "_" text NUL; nothing when no answer or another form came.
    std::optional<std::string> Text(std::initializer_list<std::uint8_t> request);

  private:
    PrinterPort& port_;
    std::chrono::milliseconds wait_;
};

// DLE EOT 1 to 4 through QueryPrinterStatus, `wait` for each answer: nothing when the printer
// answered none in time; other failures of the call throw.
std::optional<MoxPrinterStatus> AskStatus(PrinterPort& port, std::chrono::milliseconds wait);

}  // namespace mox::print
