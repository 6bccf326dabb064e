#pragma once
// The picture of a job, as the virtual printer hands it its commands: a PNG file of the receipt
// a thermal printer would print.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "escpos/CodeTables.h"
#include "escpos/Command.h"
#include "escpos/KanjiText.h"

namespace mox::picture {

// Paper widths at 203 dpi (8 dots per millimetre): the print area, the whole roll, and the
// characters of Font A (12 dots) on a line.
struct PaperSize {
    int millimetres;
    int printDots;
    int paperDots;
    int columns;
};
inline constexpr PaperSize Paper80mm{80, 576, 640, 48};
inline constexpr PaperSize Paper58mm{58, 384, 464, 32};

struct PictureFile {
    std::vector<std::uint8_t> png;
    int width = 0;
    int height = 0;
    // The job was longer than a picture holds; its end is not drawn.
    bool clipped = false;
};

class JobPicture {
  public:
    virtual ~JobPicture() = default;
    virtual void Apply(const escpos::Command& command) = 0;
    // Where the printer stopped ("stopped: paper out") and went on, marked on the paper.
    virtual void Mark(const std::string& text) = 0;
    // The end of the job: its picture.
    virtual PictureFile Finish() = 0;
};

// Why pictures cannot be drawn (a font missing); nothing when they can.
std::optional<std::string> PicturesUnavailable();

// A picture of one job on paper of this size, Kanji mode's text in `kanji`, ESC t's tables
// `codeTables`, the knife `cutterDots` above the print line; nothing when PicturesUnavailable()
// says why.
std::unique_ptr<JobPicture> StartJobPicture(
    const PaperSize& paper, escpos::KanjiEncoding kanji = escpos::KanjiEncoding::ShiftJis,
    escpos::CodeTableSet codeTables = {}, int cutterDots = 0);

}  // namespace mox::picture
