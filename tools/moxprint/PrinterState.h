#pragma once
// The one printer that every connection prints on: its paper roll, cover, online switch and
// errors. Changed from the control channel, from the print engines and from tests, on any thread.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "escpos/StatusReplies.h"

namespace mox::print {

enum class PrinterChange {
    PaperOut,
    PaperIn,
    CoverOpen,
    CoverClosed,
    Offline,
    Online,
    // Unrecoverable: it lasts until the printer is restarted.
    Error,
    // Recoverable: DLE ENQ 1 or 2 clears it.
    CutterError,
};

// The change a control line names ("paper out", "cover closed", ...); nothing for any other
// text. Blanks around and between the words do not matter, nor does case.
std::optional<PrinterChange> ParseChange(std::string_view line);

// The words every change is named by, for help and error lines.
std::string ChangeWords();

class PrinterState {
  public:
    // `paperLengthMm` 0: a roll that never runs out.
    explicit PrinterState(escpos::PrinterCondition start, std::uint64_t paperLengthMm = 0);

    void Apply(PrinterChange change);
    // DLE ENQ 1 and 2: a recoverable error is cleared.
    void Recover();
    // Paper fed by printing, in dots at 8 per millimetre; the roll runs out at its length.
    void Feed(std::uint64_t dots);

    escpos::PrinterCondition Condition() const;
    // Condition().Ready() without copying the condition: asked before every command printed.
    bool Ready() const;
    // Counts the changes, so that a print engine can tell that one happened.
    std::uint64_t Changes() const;

  private:
    void Changed();

    mutable std::mutex mutex_;
    escpos::PrinterCondition condition_;
    std::uint64_t rollDots_;
    std::uint64_t fedDots_ = 0;
    std::uint64_t changes_ = 0;
};

// The paper's resolution, for speeds and roll lengths given in millimetres.
inline constexpr int DotsPerMm = 8;

}  // namespace mox::print
