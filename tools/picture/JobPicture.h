#pragma once
// The picture of a job, as the virtual printer hands it its commands: PNG files of the receipt
// a thermal printer would print, written as it is drawn, so that a receipt of any length takes
// little memory.

#include <cstdint>
#include <deque>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "escpos/CodeTables.h"
#include "escpos/Command.h"
#include "escpos/KanjiText.h"
#include "picture/PngParts.h"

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

// What was drawn: the whole picture's size, and how it was split into files.
struct DrawnPicture {
    int width = 0;
    // Each file's rows, in order: one file unless the receipt is taller than MaxRowsPerFile.
    std::vector<int> heights;
    // The job was longer than a picture holds; its end is not drawn.
    bool clipped = false;
    // Why a file could not be written; nothing when all were.
    std::optional<std::string> failure;
    int Height() const { return std::accumulate(heights.begin(), heights.end(), 0); }
};

// A picture drawn into memory: its first file's PNG, and the files after it of a tall receipt.
struct PictureFile {
    std::vector<std::uint8_t> png;
    std::vector<std::vector<std::uint8_t>> more;
    int width = 0;
    int height = 0;
    bool clipped = false;
};

class JobPicture {
  public:
    virtual ~JobPicture() = default;
    virtual void Apply(const escpos::Command& command) = 0;
    // Where the printer stopped ("stopped: paper out") and went on, marked on the paper.
    virtual void Mark(const std::string& text) = 0;
    // The end of the job: writes the rest of its picture. A picture dropped before this leaves
    // only what its files' sinks keep of an unfinished file.
    virtual DrawnPicture Finish() = 0;
};

// Why pictures cannot be drawn (a font missing); nothing when they can.
std::optional<std::string> PicturesUnavailable();

// A picture of one job on paper of this size into `files`, Kanji mode's text in `kanji`, ESC t's
// tables `codeTables`, the knife `cutterDots` above the print line; nothing when
// PicturesUnavailable() says why.
std::unique_ptr<JobPicture> StartJobPicture(
    const PaperSize& paper, PngFiles files,
    escpos::KanjiEncoding kanji = escpos::KanjiEncoding::ShiftJis,
    escpos::CodeTableSet codeTables = {}, int cutterDots = 0);

// The same picture kept in memory, for callers that want its bytes.
class MemoryPicture {
  public:
    explicit MemoryPicture(std::unique_ptr<JobPicture> drawing,
                           std::unique_ptr<std::deque<std::vector<std::uint8_t>>> files)
        : files_(std::move(files)), drawing_(std::move(drawing)) {}
    void Apply(const escpos::Command& command) { drawing_->Apply(command); }
    void Mark(const std::string& text) { drawing_->Mark(text); }
    // The picture; no PNG when it could not be made.
    PictureFile Finish();

  private:
    std::unique_ptr<std::deque<std::vector<std::uint8_t>>> files_;
    std::unique_ptr<JobPicture> drawing_;
};

// Nothing when PicturesUnavailable() says why.
std::unique_ptr<MemoryPicture> StartJobPicture(
    const PaperSize& paper, escpos::KanjiEncoding kanji = escpos::KanjiEncoding::ShiftJis,
    escpos::CodeTableSet codeTables = {}, int cutterDots = 0);

}  // namespace mox::picture
