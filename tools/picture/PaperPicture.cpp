#include "picture/PaperPicture.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "picture/PngWriter.h"

namespace mox::picture {
namespace {

// Notes are red, so that they are never taken for print.
enum Colour : std::uint8_t { PaperWhite, PrintedDot, Desk, CutLine, NoteInk };
constexpr std::array<Rgb, 5> Palette{Rgb{255, 255, 255}, Rgb{0, 0, 0}, Rgb{96, 96, 96},
                                     Rgb{160, 160, 160}, Rgb{208, 0, 0}};

// Between the knife and the first printed line, about 3 mm.
constexpr int TopMargin = 24;
// Paper shown after the last printed line of a job that was not cut.
constexpr int BottomMargin = 24;
// The teeth of a torn edge, and the gap between the two pieces of paper.
constexpr int ToothWidth = 16;
constexpr int ToothDepth = 6;
constexpr int TearGap = 4;
// A partial cut leaves the middle of the paper uncut.
constexpr int UncutBridge = 48;
constexpr int DashOn = 8;
constexpr int DashOff = 4;

// Where a torn edge crosses column x, from the cut's row.
int ToothOffset(int x) {
    const int phase = x % ToothWidth;
    return std::abs(phase - ToothWidth / 2) * ToothDepth / (ToothWidth / 2) - ToothDepth / 2;
}

// Rows below a cut that its torn edge reaches: the picture of a job cut last ends there.
constexpr int CutMarkBelow = ToothDepth + TearGap;

}  // namespace

// The paper as the renderer has drawn it so far; a cut is the last while nothing was fed after it.
class PaperWriter::Sheet {
  public:
    Sheet(const PictureRenderer& printed, const PaperSize& paper)
        : printed_(printed),
          canvas_(printed.Canvas()),
          cuts_(printed.Cuts()),
          notes_(printed.Notes()),
          paperDots_(paper.paperDots),
          margin_((paper.paperDots - canvas_.Width()) / 2) {}

    int Width() const { return paperDots_; }
    // The whole picture's, once the job ended.
    int Height() const {
        const int printedRows = printed_.FedRows();
        const bool endsWithCut = !cuts_.empty() && cuts_.back().row >= printedRows;
        int height = TopMargin + printedRows + (endsWithCut ? CutMarkBelow : BottomMargin);
        // A note after the end, such as one of the last cut, makes the picture longer.
        for (const NoteMark& note : notes_)
            height = std::max(height, TopMargin + note.row + note.text.height + BottomMargin);
        return height;
    }
    // The rows above this no later command changes: a cut marks the paper ToothDepth above it, and
    // the renderer reaches back to the knife.
    int DoneRows() const {
        return TopMargin + printed_.FedRows() - std::max(ToothDepth, printed_.ReachBack());
    }

    void Row(int y, std::uint8_t* colours) const {
        const int printedRows = printed_.FedRows();
        std::fill(colours, colours + paperDots_, PaperWhite);
        const int row = y - TopMargin;
        if (row >= 0 && row < canvas_.Rows()) {
            const std::uint8_t* bits = canvas_.Row(row);
            for (int x = 0; x < canvas_.Width(); ++x) {
                // Most of a receipt is blank paper.
                if (bits[x >> 3] == 0) {
                    x |= 7;
                    continue;
                }
                if ((bits[x >> 3] & (0x80 >> (x & 7))) != 0) colours[margin_ + x] = PrintedDot;
            }
        }
        for (const CutMark& cut : cuts_) {
            if (cut.partial)
                PartialCut(row - cut.row, colours);
            else
                Tear(row - cut.row, cut.row >= printedRows, colours);
            if (cut.throughRow >= 0 && row == cut.throughRow) Dashes(NoteInk, colours);
        }
        for (const NoteMark& note : notes_) NoteRow(note, row - note.row, colours);
    }

  private:
    void Dashes(std::uint8_t colour, std::uint8_t* colours) const {
        for (int x = 0; x < paperDots_; ++x)
            if (x % (DashOn + DashOff) < DashOn) colours[x] = colour;
    }

    // Over whatever is there, from the print area's left edge.
    void NoteRow(const NoteMark& note, int y, std::uint8_t* colours) const {
        if (y < 0 || y >= note.text.height) return;
        for (int x = 0; x < std::min(note.text.width, paperDots_ - margin_); ++x)
            if (note.text.At(x, y)) colours[margin_ + x] = NoteInk;
    }

    void PartialCut(int fromCut, std::uint8_t* colours) const {
        if (fromCut != 0) return;
        const int bridgeLeft = (paperDots_ - UncutBridge) / 2;
        for (int x = 0; x < paperDots_; ++x) {
            const bool bridge = x >= bridgeLeft && x < bridgeLeft + UncutBridge;
            if (!bridge && x % (DashOn + DashOff) < DashOn) colours[x] = CutLine;
        }
    }

    // The desk shows between the torn edges; after the last cut, below it.
    void Tear(int fromCut, bool last, std::uint8_t* colours) const {
        if (fromCut < -ToothDepth || (!last && fromCut > CutMarkBelow)) return;
        for (int x = 0; x < paperDots_; ++x) {
            const int edge = ToothOffset(x);
            if (fromCut >= edge && (last || fromCut < edge + TearGap)) colours[x] = Desk;
        }
    }

    const PictureRenderer& printed_;
    const DotCanvas& canvas_;
    const std::vector<CutMark>& cuts_;
    const std::vector<NoteMark>& notes_;
    int paperDots_;
    int margin_;
};

PaperWriter::PaperWriter(PictureRenderer& printed, const PaperSize& paper, PngFiles files)
    : printed_(printed),
      sheet_(std::make_unique<Sheet>(printed, paper)),
      parts_(std::move(files), paper.paperDots, Palette),
      row_(static_cast<std::size_t>(paper.paperDots)) {}

PaperWriter::~PaperWriter() = default;

void PaperWriter::WriteUpTo(int end) {
    if (end <= written_) return;
    for (; written_ < end; ++written_) {
        sheet_->Row(written_, row_.data());
        parts_.Add(row_.data());
    }
    printed_.Forget(written_ - TopMargin - CutMarkBelow);
}

void PaperWriter::WriteDone() {
    WriteUpTo(sheet_->DoneRows());
}

DrawnPicture PaperWriter::Finish() {
    WriteUpTo(sheet_->Height());
    parts_.End();
    return {sheet_->Width(), parts_.Heights(), printed_.Clipped(), parts_.Failure()};
}

}  // namespace mox::picture
